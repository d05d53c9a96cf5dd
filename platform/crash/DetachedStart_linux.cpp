/*
 * Forks a child that leaves the session, drops to niceness 19, points its standard streams at
 * /dev/null, marks every other descriptor close-on-exec and execs the program. The parent learns
 * the outcome from a close-on-exec status pipe and returns without waiting for the child.
 */
#include "DetachedStart_linux.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kIdleNiceness = 19;

}  // namespace

bool StartDetachedAtIdle(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The exec's outcome comes back through a pipe that closes on a successful exec.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        setpriority(PRIO_PROCESS, 0, kIdleNiceness);
        const int nothing = open("/dev/null", O_RDWR);
        for (int stream = 0; stream <= 2; ++stream) {
            dup2(nothing, stream);
        }
        // Marking rather than closing keeps the status pipe's write end usable if execve fails; a
        // successful exec then drops them all.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        execve(program.c_str(), argv.data(), environ);
        const char failed = 1;
        (void)!write(status[1], &failed, 1);
        _exit(127);
    }
    close(status[1]);
    char failed = 0;
    ssize_t received;
    do {
        received = read(status[0], &failed, 1);
    } while (received < 0 && errno == EINTR);
    close(status[0]);
    // End of file means exec closed the write end; one byte read means execve failed.
    return received == 0;
}
