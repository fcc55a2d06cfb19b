/*
 * Checks run_on_main_thread against a GLib main loop on the default context. Work posted from
 * other threads must run on the thread that runs the loop, and work posted from inside a loop
 * callback must run before the call returns.
 */
#include "host/gtk/main_thread.hpp"

#include <thread>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

namespace qv::host::gtk {
namespace {

// Replies of worker threads (export_json) must reach WebKit on the loop's thread.
TEST(MainThread, WorkFromOtherThreadsRunsOnTheLoopThread) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const std::thread::id main_id = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // Each worker only posts. The vector is appended without a lock because every callback is
        // expected to run on the loop thread, and the fourth one stops the loop.
        workers.emplace_back([&] {
            run_on_main_thread([&] {
                ran_on.push_back(std::this_thread::get_id());
                if (ran_on.size() == 4) g_main_loop_quit(loop);
            });
        });
    }
    g_main_loop_run(loop);
    for (auto& worker : workers) worker.join();
    g_main_loop_unref(loop);
    ASSERT_EQ(ran_on.size(), 4u);
    for (const auto id : ran_on) EXPECT_EQ(id, main_id);
}

TEST(MainThread, OnTheLoopThreadTheWorkRunsAtOnce) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    bool ran = false;
    bool ran_inside = false;
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* flags = static_cast<std::pair<bool*, GMainLoop*>*>(data);
            run_on_main_thread([flag = flags->first] { *flag = true; });
            g_main_loop_quit(flags->second);
            return G_SOURCE_REMOVE;
        },
        new std::pair<bool*, GMainLoop*>(&ran_inside, loop));
    g_main_loop_run(loop);
    // This is read right after the loop stops, so work that had been queued rather than run would
    // leave it false.
    ran = ran_inside;
    g_main_loop_unref(loop);
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace qv::host::gtk
