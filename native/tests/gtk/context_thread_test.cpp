/*
 * Runs a task on its own joined thread named "app-context" with a stack of at least 8 MiB. It
 * answers whether the task finished or failed. A task that throws leaves a "panicked at" report
 * naming the exception on stderr.
 */
#include "host/gtk/context_thread.hpp"

#include <pthread.h>

#include <new>
#include <string>

#include <gtest/gtest.h>

namespace qv::host::gtk {
namespace {

TEST(ContextThread, RunsTheTaskOnANamedThreadWithAnEightMebibyteStack) {
    std::string name;
    std::size_t stack = 0;
    bool ran = false;
    const ContextThreadOutcome outcome = run_on_context_thread([&] {
        char buffer[32] = {};
        // The 32-byte buffer is larger than any name the thread could hold. pthread_getattr_np
        // reads the attributes of the running thread, which must then be destroyed.
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        ran = true;
    });
    EXPECT_EQ(outcome.kind, ContextThreadOutcome::Kind::finished);
    EXPECT_TRUE(ran) << "joined only after the task ended";
    EXPECT_EQ(name, "app-context");
    EXPECT_GE(stack, 8u * 1024u * 1024u);
}

TEST(ContextThread, AFailingTaskIsReportedByItsThread) {
    // stderr is captured around the whole call because the failure report is written from the
    // context thread itself.
    testing::internal::CaptureStderr();
    const ContextThreadOutcome outcome = run_on_context_thread([] { throw std::bad_alloc(); });
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.kind, ContextThreadOutcome::Kind::task_failed);
    EXPECT_NE(report.find("thread 'app-context' panicked at "), std::string::npos) << report;
    EXPECT_NE(report.find("bad_alloc"), std::string::npos) << report;
}

}  // namespace
}  // namespace qv::host::gtk
