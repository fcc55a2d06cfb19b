/*
 * Checks the host's channel rules: which addresses may go to the system opener, and which requests
 * reach the command channel. It also covers how a command name comes from the path, the order in
 * which calls run once their bodies arrive, and the body size limit per command.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/core/arrival_order.hpp"
#include "host/core/ipc_admission.hpp"
#include "host/core/shell_open_rule.hpp"

namespace qv::host {
namespace {

TEST(ShellOpenRule, OnlyMailTelephoneAndWebAddresses) {
    // Only the lower-case schemes https, http, mailto and tel pass, with at least two characters
    // after the prefix. tel takes digits only, so a leading plus is refused.
    const std::pair<std::string_view, bool> cases[] = {
        {"https://example.com/page?q=1", true},
        {"http://a.b", true},
        {"mailto:someone@example.org", true},
        {"tel:02121234567", true},
        {"https://xy", true},
        {"https://x", false},  // nothing after the word
        {"https://", false},
        {"https:///etc/passwd", false},
        {"tel:+902121234567", false},
        {"mailto:", false},
        {"HTTPS://example.com", false},
        {" https://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"smb://host/share", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(shell_open_allowed(address), allowed) << address;
}

TEST(ShellOpenRule, LongAddressesAreJudgedLikeShortOnes) {
    // A tail of 1 MiB, so the rule must not depend on the length of the address.
    const std::string tail(1 << 20, 'a');
    EXPECT_TRUE(shell_open_allowed("https://example.com/" + tail));
    EXPECT_FALSE(shell_open_allowed("javascript:" + tail));
    EXPECT_FALSE(shell_open_allowed("https://x\n" + tail));  // a line break right after the word
}

TEST(IpcAdmission, OnlyOwnPostsWithTheHeader) {
    struct Case {
        IpcRequest request;
        bool admitted;
    };
    // Fields are the method, whether the request came from the app's own web view, whether it has
    // the channel header, and the origin. The method must be exactly POST, and the origin absent
    // or exactly the local origin without a trailing slash.
    const Case cases[] = {
        {{"POST", true, true, std::nullopt}, true},
        {{"POST", true, true, "quorvane://localhost"}, true},
        {{"GET", true, true, std::nullopt}, false},
        {{"post", true, true, std::nullopt}, false},
        {{"POST", false, true, std::nullopt}, false},
        {{"POST", true, false, std::nullopt}, false},
        {{"POST", true, true, "https://evil.example"}, false},
        {{"POST", true, true, "null"}, false},
        {{"POST", true, true, ""}, false},
        {{"POST", true, true, "quorvane://localhost/"}, false},
        {{"POST", true, true, "QUORVANE://localhost"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(admit_ipc_request(c.request), c.admitted)
            << c.request.method << " own=" << c.request.from_own_web_view << " header=" << c.request.has_ipc_header
            << " origin=" << c.request.origin.value_or("(none)");
    }
}

TEST(IpcAdmission, CommandNameFromThePath) {
    // The path must start with /ipc/ and name something. A query is cut, the rest is
    // percent-decoded, and bytes that are not valid UTF-8 give no command.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"/ipc/get_session", "get_session"},
        {"/ipc/plugin%3Adialog%7Cmessage", "plugin:dialog|message"},
        {"/ipc/plugin:dialog|message", "plugin:dialog|message"},
        {"/ipc/caf%C3%A9", "caf\xC3\xA9"},
        {"/ipc/a?x=1", "a"},
        {"/ipc/", std::nullopt},
        {"/ipc", std::nullopt},
        {"/ipcx/a", std::nullopt},
        {"/index.html", std::nullopt},
        {"/ipc/%FF", std::nullopt},
    };
    for (const auto& [path, command] : cases) EXPECT_EQ(ipc_command_from_path(path), command) << path;
}

TEST(ArrivalOrder, ACallWhoseBodyCameFirstWaitsForTheCallsBeforeIt) {
    ArrivalOrder order;
    std::vector<std::string> ran;
    // Tickets are handed out in arrival order. A call readied early is held until every earlier
    // ticket has run, then the held ones run in order.
    const auto first = order.arrive();
    const auto second = order.arrive();
    const auto third = order.arrive();

    order.ready(third, [&] { ran.push_back("third"); });
    order.ready(second, [&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    order.ready(first, [&] { ran.push_back("first"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(order.waiting(), 0u);

    // With nobody before it, a call runs at once.
    const auto fourth = order.arrive();
    order.ready(fourth, [&] { ran.push_back("fourth"); });
    EXPECT_EQ(ran.back(), "fourth");
}

TEST(ArrivalOrder, ACallReadiedWhileAnotherRunsStillWaitsItsTurn) {
    ArrivalOrder order;
    std::vector<std::string> ran;
    const auto first = order.arrive();
    const auto second = order.arrive();
    const auto third = order.arrive();
    // The successors readied here run only after this call returns, even though they are readied
    // before it appends, so they never nest inside it.
    order.ready(first, [&] {
        // As in a nested main loop: later calls become ready meanwhile.
        order.ready(third, [&] { ran.push_back("third"); });
        order.ready(second, [&] { ran.push_back("second"); });
        ran.push_back("first");
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(ArrivalOrder, UnknownAndRepeatedTicketsChangeNothing) {
    ArrivalOrder order;
    int runs = 0;
    const auto only = order.arrive();
    // A ticket never handed out is ignored, not kept for later, and a second ready for a finished
    // ticket does nothing.
    order.ready(only + 1, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    order.ready(only, [&] { ++runs; });
    order.ready(only, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(order.waiting(), 0u);
}

TEST(CallBodyLimit, SixteenMebibytesForEveryCallAndMoreForTheExportAndAListOfWrites) {
    // 16 << 20 is 16,777,216 bytes, or 16 MiB. Only the exact names export_json and apply_writes
    // get 256 MiB, so a change of case falls back to the default.
    EXPECT_EQ(call_body_limit("upsert_entity"), std::size_t{16} << 20);
    EXPECT_EQ(call_body_limit("set_links"), std::size_t{16} << 20);
    EXPECT_EQ(call_body_limit("plugin:dialog|message"), std::size_t{16} << 20);
    EXPECT_EQ(call_body_limit("export_json"), std::size_t{256} << 20);
    EXPECT_EQ(call_body_limit("apply_writes"), std::size_t{256} << 20);
    EXPECT_EQ(call_body_limit("Apply_writes"), std::size_t{16} << 20);
    EXPECT_EQ(oversize_refusal("create_universe"), "the arguments of create_universe exceed the limit of 16 MiB");
    EXPECT_EQ(oversize_refusal("export_json"), "the arguments of export_json exceed the limit of 256 MiB");
    EXPECT_EQ(oversize_refusal("apply_writes"), "the arguments of apply_writes exceed the limit of 256 MiB");
}

}  // namespace
}  // namespace qv::host
