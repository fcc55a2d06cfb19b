// A fresh store in a temporary folder and a way to send one call through the
// dispatcher, checking that it is answered exactly once.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/dispatcher.hpp"
#include "store/app_state.hpp"

namespace qv::bridge {

// For comparing and printing answers in expectations (found by lookup in
// the type's own namespace).
inline bool operator==(const Answer& a, const Answer& b) { return a.ok == b.ok && a.json == b.json; }
inline void PrintTo(const Answer& a, std::ostream* out) { *out << (a.ok ? "ok " : "refused ") << a.json; }

}  // namespace qv::bridge

namespace qv::bridge::testing {

struct Outcome {
    bool handled = false;
    int replies = 0;
    Answer answer;
};

// The answer a refusal text becomes.
inline Answer refused(const std::string& text) { return Answer{false, refusal_json(text)}; }
inline Answer answered(const std::string& json) { return Answer{true, json}; }

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches and runs any spawned task at once.
    Outcome send(const std::string& name, const std::string& json_body);
    Outcome send_bytes(const std::string& name, const std::string& bytes);
    // The answer of a call that must be handled and answered once.
    Answer call(const std::string& name, const std::string& json_body = "{}");

    // Signs a user in without the password work.
    void sign_in_as(const std::string& id, const std::string& email);

    std::filesystem::path dir_;
    std::unique_ptr<store::AppState> state_;
    HostServices host_;
};

std::filesystem::path make_temp_dir();

}  // namespace qv::bridge::testing
