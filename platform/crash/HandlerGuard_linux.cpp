/*
 * Replaces sigaction and signal for the whole program. For signals in the guarded bit mask, a
 * change becomes a query of the current handler; every other call goes to the next definition
 * found through dlsym(RTLD_NEXT).
 */
#include "HandlerGuard_linux.h"

#include <atomic>

#include <dlfcn.h>
#include <signal.h>

namespace {

using SigactionFunction = int (*)(int, const struct sigaction*, struct sigaction*);
using SignalFunction = sighandler_t (*)(int, sighandler_t);

std::atomic<unsigned long long> g_guarded{0};

// Resolved when the guard is set up, so the crash handler never runs the dynamic linker.
SigactionFunction realSigaction() {
    static const auto function = reinterpret_cast<SigactionFunction>(dlsym(RTLD_NEXT, "sigaction"));
    return function;
}

SignalFunction realSignal() {
    static const auto function = reinterpret_cast<SignalFunction>(dlsym(RTLD_NEXT, "signal"));
    return function;
}

bool guarded(int signal) {
    // Bit n of the mask stands for signal n; the bounds keep the shift inside 64 bits.
    return signal > 0 && signal < 64 && (g_guarded.load() & (1ULL << signal)) != 0;
}

}  // namespace

void GuardSignalHandlers(const int* signals, int count) {
    realSigaction();
    realSignal();
    unsigned long long mask = 0;
    for (int i = 0; i < count; ++i) {
        mask |= 1ULL << signals[i];
    }
    g_guarded = mask;
}

void ReleaseSignalHandlers() {
    g_guarded = 0;
}

extern "C" int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    if (action != nullptr && guarded(signal)) {
        // A null new action makes the real call only report the current handler, so the caller
        // sees success and the old handler while nothing changes.
        return realSigaction()(signal, nullptr, previous);
    }
    return realSigaction()(signal, action, previous);
}

extern "C" sighandler_t signal(int signal, sighandler_t handler) {
    if (guarded(signal)) {
        struct sigaction current {};
        realSigaction()(signal, nullptr, &current);
        return current.sa_handler;
    }
    return realSignal()(signal, handler);
}
