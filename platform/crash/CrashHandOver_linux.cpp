/*
 * Helper side of the crash hand-over, all on descriptor 3. AwaitCrash blocks until a well-formed
 * packet from the expected parent arrives, and Acknowledge releases the process waiting for the
 * reply. AwaitProcessEnd then watches that process through a pidfd.
 */
#include "CrashHandOver.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crash_handover {

bool AwaitCrash(pid_t parent, CrashMessage& message) {
    for (;;) {
        const ssize_t received = recv(kHelperDescriptor, &message, sizeof message, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            return false;
        }
        if (received == sizeof message && message.magic == CrashMessage::kMagic && message.pid == parent) {
            return true;
        }
        // Short packets, a wrong magic or another pid still get the reply byte, so their sender
        // stops waiting at once instead of at its timeout.
        Acknowledge();
    }
}

void Acknowledge() {
    send(kHelperDescriptor, &kDone, 1, MSG_NOSIGNAL);
}

bool AwaitProcessEnd(pid_t pid, std::chrono::milliseconds timeout) {
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        return errno == ESRCH;
    }
    pollfd ended{process, POLLIN, 0};
    int ready;
    do {
        ready = poll(&ended, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    close(process);
    return ready > 0;
}

}  // namespace crash_handover
