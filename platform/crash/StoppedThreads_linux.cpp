/*
 * Stops every thread of a process with ptrace and remembers each held thread together with any
 * signal it was about to receive. stop seizes the process's own tid first, then keeps listing
 * /proc/<pid>/task and seizing tids not yet tried. release detaches them all and passes each
 * remembered signal back.
 */
#include "platform/crash/StoppedThreads_linux.h"

#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Threads a process keeps starting while we list them must not hold the crash helper forever.
constexpr int kMaxListings = 20;

std::vector<pid_t> ListThreads(pid_t pid) {
    std::vector<pid_t> tids;
    DIR* directory = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (directory == nullptr) {
        return tids;
    }
    while (const dirent* entry = readdir(directory)) {
        pid_t tid = 0;
        const char* end = entry->d_name + std::strlen(entry->d_name);
        // Only entries that are wholly a positive number count, which skips "." and "..".
        if (std::from_chars(entry->d_name, end, tid).ptr == end && tid > 0) {
            tids.push_back(tid);
        }
    }
    closedir(directory);
    return tids;
}

}  // namespace

bool StoppedThreads::seize(pid_t tid) {
    if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
        return false;
    }
    if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
        const int error = errno;
        // Detaching undoes the seize, and errno is restored so the caller sees why the interrupt
        // failed.
        ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
        errno = error;
        return false;
    }
    int status = 0;
    pid_t waited = -1;
    do {
        // __WALL lets waitpid wait for threads other than the main one, which are not ordinary
        // children.
        waited = waitpid(tid, &status, __WALL);
    } while (waited < 0 && errno == EINTR);
    if (waited != tid || !WIFSTOPPED(status)) {
        // The thread ended before it stopped; the kernel dropped the trace with it.
        errno = ESRCH;
        return false;
    }
    // Without ptrace options, every stop but a signal about to be delivered carries an event.
    const bool signalDelivery = (status >> 16) == 0;
    m_held.push_back({tid, signalDelivery ? WSTOPSIG(status) : 0});
    return true;
}

int StoppedThreads::stop(pid_t pid) {
    if (!seize(pid)) {
        return errno;
    }
    // A tid that was tried is never tried again, even when its seize failed, so a thread that
    // cannot be held does not stop a listing from coming out with nothing new.
    std::vector<pid_t> tried{pid};
    for (int listing = 0; listing < kMaxListings; ++listing) {
        bool foundNew = false;
        for (const pid_t tid : ListThreads(pid)) {
            if (std::find(tried.begin(), tried.end(), tid) != tried.end()) {
                continue;
            }
            tried.push_back(tid);
            foundNew = true;
            seize(tid);
        }
        if (!foundNew) {
            break;
        }
    }
    return 0;
}

void StoppedThreads::release() {
    for (const Held& held : m_held) {
        // The saved signal goes back as the detach data, so a signal pending at the stop is
        // delivered after release; zero delivers none.
        ptrace(PTRACE_DETACH, held.tid, nullptr,
               reinterpret_cast<void*>(static_cast<std::uintptr_t>(held.pendingSignal)));
    }
    m_held.clear();
}

std::vector<pid_t> StoppedThreads::threads() const {
    std::vector<pid_t> tids;
    for (const Held& held : m_held) {
        tids.push_back(held.tid);
    }
    return tids;
}
