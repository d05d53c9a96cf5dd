#include "platform/process.h"

#include "platform/cmdline.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kIdleNiceness = 19;

std::atomic<int> g_childStandardError{-1};

// Everything the child needs, built before fork: after it only async-signal-safe calls are
// allowed, because another thread may have held the allocator's lock at the moment of fork.
struct ChildPlan {
    QByteArray program;
    QByteArrayList argumentStorage;
    QByteArrayList environmentStorage;
    std::vector<char*> argv;
    std::vector<char*> envp;
    bool idle = false;
    int standardError = -1;
    int maxDescriptor = 0;
    struct sigaction defaultAction {};
    sigset_t emptyMask{};
};

std::vector<char*> pointersTo(QByteArrayList& storage) {
    std::vector<char*> pointers;
    pointers.reserve(storage.size() + 1);
    for (QByteArray& item : storage) {
        pointers.push_back(item.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void preparePlan(ChildPlan& plan, const QString& program, const QString& arguments,
                 ProcessPriority priority) {
    plan.program = QFile::encodeName(program);
    plan.argumentStorage.append(plan.program);
    for (const QString& argument : splitCommandLine(arguments)) {
        plan.argumentStorage.append(argument.toLocal8Bit());
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        plan.environmentStorage.append(QByteArray(*entry));
    }
    plan.argv = pointersTo(plan.argumentStorage);
    plan.envp = pointersTo(plan.environmentStorage);
    plan.idle = priority == ProcessPriority::Idle;
    plan.standardError = g_childStandardError.load();
    plan.maxDescriptor = static_cast<int>(std::clamp<long>(sysconf(_SC_OPEN_MAX), 3, INT_MAX));
    plan.defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&plan.defaultAction.sa_mask);
    sigemptyset(&plan.emptyMask);
}

// The launcher's sockets and lock files must not reach the program; the report pipe is
// close-on-exec already, so marking everything above stderr keeps it working until exec.
void closeInheritedDescriptorsOnExec(int maxDescriptor) {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    // Kernels before 5.11 lack the flag.
    for (int fd = 3; fd < maxDescriptor; ++fd) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

[[noreturn]] void runChild(const ChildPlan& plan, int reportPipe) {
    // Ignored signals would survive exec; handlers are dropped by exec anyway, but resetting
    // them here keeps a signal that arrives before exec from running the launcher's code.
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &plan.defaultAction, nullptr);
    }
    sigprocmask(SIG_SETMASK, &plan.emptyMask, nullptr);
    if (plan.standardError >= 0) {
        dup2(plan.standardError, STDERR_FILENO);
    }
    closeInheritedDescriptorsOnExec(plan.maxDescriptor);
    // A session of its own: Ctrl+C or a closed terminal must not end an update half-way.
    setsid();
    if (plan.idle) {
        setpriority(PRIO_PROCESS, 0, kIdleNiceness);
    }
    execve(plan.program.constData(), plan.argv.data(), plan.envp.data());
    const int error = errno;
    while (write(reportPipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

void reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

bool isValidPid(qint64 pid) {
    // 0 and negative values address process groups (or everyone) in kill().
    return pid > 0 && pid <= INT_MAX;
}

}  // namespace

StartedProcess startDetachedProcess(const QString& program, const QString& arguments,
                                    ProcessPriority priority) {
    ChildPlan plan;
    preparePlan(plan, program, arguments, priority);

    int reportPipe[2];
    if (pipe2(reportPipe, O_CLOEXEC) != 0) {
        return {0, errno};
    }
    // Blocked from before fork until the child has reset every disposition.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = fork();
    if (pid == 0) {
        runChild(plan, reportPipe[1]);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(reportPipe[1]);
    if (pid < 0) {
        close(reportPipe[0]);
        return {0, forkError};
    }

    // The pipe closes without data when exec succeeds; otherwise it carries the child's errno.
    int childError = 0;
    ssize_t received;
    do {
        received = read(reportPipe[0], &childError, sizeof childError);
    } while (received < 0 && errno == EINTR);
    close(reportPipe[0]);
    if (received == sizeof childError) {
        reap(pid);
        return {0, childError};
    }
    std::thread(reap, pid).detach();
    return {pid, 0};
}

void setStandardErrorForChildren(int descriptor) {
    g_childStandardError.store(descriptor);
}

bool isProcessAlive(qint64 pid) {
    if (!isValidPid(pid) || (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) {
        return false;
    }
    // A zombie still answers kill() but has ended; the state follows the name in parentheses,
    // which may itself hold blanks and parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : '?';
    return state != 'Z' && state != 'X';
}

bool terminateProcess(qint64 pid) {
    return isValidPid(pid) && kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

QString processImagePath(qint64 pid) {
    if (!isValidPid(pid)) {
        return {};
    }
    const QByteArray link = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = readlink(link.constData(), target, sizeof target);
    return length > 0 && length < static_cast<ssize_t>(sizeof target)
               ? QFile::decodeName(QByteArray(target, length))
               : QString();
}

QList<qint64> processesRunningImage(const QString& imagePath) {
    QList<qint64> pids;
    if (imagePath.isEmpty()) {
        return pids;  // unreadable entries read as empty and must not match
    }
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber && processImagePath(pid) == imagePath) {
            pids.append(pid);
        }
    }
    return pids;
}

void replaceProcess(const QString& program, char** argv) {
    ::execv(QFile::encodeName(program).constData(), argv);
}
