#pragma once

#include <sys/types.h>

#include <vector>

// Holds every thread of a process still with ptrace (seize and interrupt: the process sees no
// stop signal) and lets them all go again at the latest when it is destroyed, so no error path
// leaves the process stopped.
class StoppedThreads {
public:
    StoppedThreads() = default;
    ~StoppedThreads() { release(); }
    StoppedThreads(const StoppedThreads&) = delete;
    StoppedThreads& operator=(const StoppedThreads&) = delete;

    // Stops the threads of `pid`, listing them again until no new one turns up. Returns 0, or
    // the errno of attaching to `pid` itself; threads that end meanwhile are skipped.
    int stop(pid_t pid);
    // Detaches from every held thread, handing back a signal that was about to be delivered.
    void release();

    std::vector<pid_t> threads() const;

private:
    struct Held {
        pid_t tid;
        int pendingSignal;
    };
    bool seize(pid_t tid);

    std::vector<Held> m_held;
};
