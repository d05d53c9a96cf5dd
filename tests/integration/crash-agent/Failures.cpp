#include "Failures.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// Outside an anonymous namespace, so the compiler cannot know every class derived from Base
// and turn the call below into a call of Derived's function.
namespace crash_agent {

struct Base {
    __attribute__((noinline)) Base() { callFromConstructor(); }
    virtual ~Base() = default;
    // Reached while only Base is built, so the call lands on the pure function.
    __attribute__((noinline)) void callFromConstructor() { pure(); }
    virtual void pure() = 0;
};

struct Derived : Base {
    void pure() override {}
};

}  // namespace crash_agent

// Every failure happens in this frame (or below it), which the dump's backtrace must show.
extern "C" __attribute__((noinline)) int crash_site_marker(std::string_view kind, int depth) {
    volatile char frame[256] = {};
    if (kind == "segv") {
        *static_cast<volatile int*>(nullptr) = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "fpe") {
        // The compiler may fold a division by zero away; the instruction itself cannot be.
        int dividend = 1;
        int divisor = 0;
        asm volatile("cltd; idivl %1" : "+a"(dividend) : "r"(divisor) : "edx");
    } else if (kind == "pure-virtual") {
        crash_agent::Derived object;
    } else if (kind == "uncaught-exception") {
        throw std::runtime_error("nobody catches this");
    } else if (kind == "stack-overflow") {
        return crash_site_marker(kind, depth + 1) + frame[depth % sizeof frame];
    }
    return frame[0];
}

bool FailAs(std::string_view kind) {
    if (kind == "segv-after-handlers-replaced") {
        // What a library loaded later may do; the crash handlers must stay in place.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(SIGSEGV, &fallback, nullptr);
        signal(SIGSEGV, SIG_DFL);
        kind = "segv";
    }
    if (kind == "thread-stack-overflow") {
        std::thread([] { crash_site_marker("stack-overflow", 0); }).join();
        return true;
    }
    crash_site_marker(kind, 0);
    return false;
}
