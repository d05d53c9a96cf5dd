#include "platform/crash/CrashMessage.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <latch>
#include <string_view>
#include <thread>

// A process for the minidump tests to crash and dump. Its first argument says how it dies:
// "segv-main", "segv-thread" or "overflow-main". Its handler hands the crash over the way the
// launcher's does, as one CrashMessage written to stdout, and then waits in poll() for stdin to
// close, so the test dumps it while it sits in its handler on the alternate stack.

namespace {

constexpr int kIdleThreads = 3;
constexpr std::size_t kAlternateStackSize = 64 * 1024;

CrashMessage g_message;
// Read through a volatile pointer the compiler cannot see is null, so the store below really
// faults instead of being folded into a trap instruction.
volatile int* volatile g_nowhere = nullptr;
// Never cleared; the compiler cannot know, so the recursion below is not infinite to it.
volatile bool g_recurse = true;

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    FillCrashMessage(g_message, signal, info, static_cast<const ucontext_t*>(context));
    if (write(STDOUT_FILENO, &g_message, sizeof g_message) != sizeof g_message) {
        _exit(3);
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, -1);
    _exit(1);
}

void UseAlternateStack() {
    void* memory =
        mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const stack_t stack{memory, 0, kAlternateStackSize};
    sigaltstack(&stack, nullptr);
}

void InstallHandler() {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
}

}  // namespace

// Outside the anonymous namespace, so a debugger names the frames just so.
[[gnu::noinline]] void leaf_function_marker() {
    *g_nowhere = 42;
}

[[gnu::noinline]] void middle_function_marker() {
    leaf_function_marker();
    asm volatile("");  // keeps the call a call, so this frame stays on the stack
}

[[gnu::noinline]] int recurse_marker(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return g_recurse ? recurse_marker(depth + 1) + frame[0] : depth;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string_view mode = argv[1];
    UseAlternateStack();
    InstallHandler();
    std::latch started(kIdleThreads);
    for (int i = 0; i < kIdleThreads; ++i) {
        std::thread([&started] {
            started.count_down();
            for (;;) {
                pause();
            }
        }).detach();
    }
    started.wait();
    if (mode == "segv-main") {
        middle_function_marker();
    } else if (mode == "segv-thread") {
        std::thread([] {
            UseAlternateStack();
            middle_function_marker();
        }).join();
    } else if (mode == "overflow-main") {
        // A small limit makes the overflow quick, whatever limit the test runs under.
        const rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_STACK, &limit);
        return recurse_marker(0);
    }
    return 2;
}
