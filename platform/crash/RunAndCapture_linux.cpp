#include "RunAndCapture_linux.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadChunk = 255;

template <typename Call>
auto RetriedOnSignal(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Closes every descriptor given and leaves errno as it was, so a failure's own reason survives.
template <typename... Descriptors>
void CloseKeepingErrno(Descriptors... descriptors) {
    const int error = errno;
    (close(descriptors), ...);
    errno = error;
}

// Only async-signal-safe calls after fork: another thread may hold the allocator's lock.
[[noreturn]] void RunChild(const char* program, char* const* argv, int input, int output, int status) {
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    // The status pipe must stay open until exec, so everything is marked rather than closed.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execvp(program, argv);
    const int error = errno;
    (void)!write(status, &error, sizeof error);
    _exit(127);
}

}  // namespace

bool RunAndCapture(const std::string& program, const std::vector<std::string>& arguments,
                   std::string& output) {
    output.clear();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        return false;
    }
    int captured[2];
    if (pipe2(captured, O_CLOEXEC) != 0) {
        CloseKeepingErrno(input);
        return false;
    }
    // Closes without data on a successful exec; otherwise it carries the child's errno.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        CloseKeepingErrno(input, captured[0], captured[1]);
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        RunChild(program.c_str(), argv.data(), input, captured[1], status[1]);
    }
    CloseKeepingErrno(input, captured[1], status[1]);
    if (child < 0) {
        CloseKeepingErrno(captured[0], status[0]);
        return false;
    }

    int childError = 0;
    const ssize_t reported = RetriedOnSignal([&] { return read(status[0], &childError, sizeof childError); });
    close(status[0]);
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t received = RetriedOnSignal([&] { return read(captured[0], chunk, sizeof chunk); });
        if (received <= 0) {
            break;
        }
        output.append(chunk, static_cast<std::size_t>(received));
    }
    close(captured[0]);
    RetriedOnSignal([&] { return waitpid(child, nullptr, 0); });
    if (reported == sizeof childError) {
        errno = childError;
        return false;
    }
    return true;
}
