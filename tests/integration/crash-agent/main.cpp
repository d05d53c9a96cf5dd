#include "Failures.h"
#include "InstallCrashHandlers.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

// crash-agent <kind> [anything]: installs the crash handlers as the launcher does, starts a few
// idle threads and fails as `kind` says, with or without its crash helper. Exits 3 for a kind that
// did not fail.
int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    SetCrashIdentity("client", "Vektra", "vek", "3.0.1.3", "chrome");
    InstallCrashHandlers(true);
    std::mutex lock;
    std::condition_variable never;
    std::vector<std::thread> idle;
    for (int i = 0; i < 3; ++i) {
        idle.emplace_back([&] {
            std::unique_lock<std::mutex> held(lock);
            never.wait(held, [] { return false; });
        });
    }
    FailAs(argv[1]);
    // The idle threads still wait on this frame's mutex: end without unwinding it.
    std::_Exit(3);
}
