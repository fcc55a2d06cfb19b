/*
 * Sets up each bridge test with a fresh database in its own temporary folder, an AppState around
 * it, and host services whose spawn runs a task at once. send, send_bytes and call push one
 * command through dispatch_command and record whether it was handled, how many replies it got and
 * the last answer.
 */
#include "bridge_fixture.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "store/database.hpp"

namespace qv::bridge::testing {

// mkdtemp replaces the XXXXXX in the writable pattern in place, so the string returned is the path
// of the folder it made; on failure it throws.
std::filesystem::path make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bridge-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void BridgeTest::SetUp() {
    dir_ = make_temp_dir();
    auto db = store::Database::open(dir_);
    ASSERT_TRUE(db.ok()) << db.error();
    state_ = std::make_unique<store::AppState>();
    state_->data_dir = dir_;
    state_->db = std::move(db).value();
    host_.state = state_.get();
    // Running spawned tasks inline means every answer is given before dispatch_command returns,
    // which the reply counting below depends on.
    host_.spawn = [](std::function<void()> task) { task(); };
}

void BridgeTest::TearDown() {
    // The state, and with it the database it holds, is destroyed before the folder is removed; the
    // error_code keeps a failed removal from throwing in teardown.
    state_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

namespace {

Outcome dispatch(HostServices& host, const std::string& name, Payload payload) {
    auto outcome = std::make_shared<Outcome>();
    // The reply closure shares the outcome with this function, so its count and answer can be read
    // here after dispatch; a second reply overwrites the answer but still raises the count, which
    // call then reports.
    Call c{name, std::move(payload), [outcome](Answer answer) {
               ++outcome->replies;
               outcome->answer = std::move(answer);
           }};
    outcome->handled = dispatch_command(host, std::move(c));
    return *outcome;
}

}  // namespace

Outcome BridgeTest::send(const std::string& name, const std::string& json_body) {
    return dispatch(host_, name, Payload{false, json_body});
}

Outcome BridgeTest::send_bytes(const std::string& name, const std::string& bytes) {
    return dispatch(host_, name, Payload{true, bytes});
}

Answer BridgeTest::call(const std::string& name, const std::string& json_body) {
    Outcome outcome = send(name, json_body);
    EXPECT_TRUE(outcome.handled) << name;
    EXPECT_EQ(outcome.replies, 1) << name;
    return outcome.answer;
}

void BridgeTest::sign_in_as(const std::string& id, const std::string& email) {
    auto session = state_->current_user.lock();
    ASSERT_TRUE(session.ok());
    **session = store::User{id, email};
}

}  // namespace qv::bridge::testing
