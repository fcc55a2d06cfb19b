/*
 * Runs one task to the end on a separate thread with a set name and stack size, then waits for it.
 * The task and a failure flag travel in a ThreadWork on the caller's stack. This holds only
 * because the caller joins before returning. The thread sets the flag, and the caller reads it
 * after the join.
 */
#include "host/gtk/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

#include "common/fatal.hpp"

namespace qv::host::gtk {

namespace {

struct ThreadWork {
    const std::function<void()>* task;
    bool failed = false;
};

void write_report(std::string_view message) {
    write_panic_report(CONTEXT_THREAD_NAME, report_location(), message);
}

void* thread_main(void* data) {
    auto* work = static_cast<ThreadWork*>(data);
    pthread_setname_np(pthread_self(), CONTEXT_THREAD_NAME);
    // An exception escaping a thread's start routine would end the process, so every failure is
    // caught here and reported instead.
    try {
        (*work->task)();
    } catch (const std::exception& failure) {
        // Building constants fails only when memory runs out.
        write_report(failure.what());
        work->failed = true;
    } catch (...) {
        write_report("unknown failure");
        work->failed = true;
    }
    return nullptr;
}

std::string system_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

ContextThreadOutcome run_on_context_thread(const std::function<void()>& task) {
    using Kind = ContextThreadOutcome::Kind;
    ThreadWork work{.task = &task};
    pthread_attr_t attributes;
    if (const int code = pthread_attr_init(&attributes); code != 0) return {Kind::not_started, system_text(code)};
    // When setting the stack size fails, no thread is created, but the attributes are still
    // destroyed below.
    int code = pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
    pthread_t thread{};
    if (code == 0) code = pthread_create(&thread, &attributes, thread_main, &work);
    pthread_attr_destroy(&attributes);
    if (code != 0) return {Kind::not_started, system_text(code)};
    if (const int joined = pthread_join(thread, nullptr); joined != 0) return {Kind::not_started, system_text(joined)};
    // The join orders the thread's write of failed before this read, so no lock is needed.
    return {work.failed ? Kind::task_failed : Kind::finished, {}};
}

}  // namespace qv::host::gtk
