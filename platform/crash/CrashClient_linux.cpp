#include "CrashClient_linux.h"

#include "AlternateStacks_linux.h"
#include "CrashHandOver.h"
#include "CrashMessage.h"
#include "HandlerGuard_linux.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <typeinfo>

#include <cxxabi.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The helper reads a few threads' stacks in milliseconds; this only bounds a helper that hangs.
constexpr int kDumpTimeoutMs = 10000;

// Everything the handler touches is static: it may not allocate or take a lock.
int g_socket = -1;
pid_t g_crashingThread = 0;
CrashMessage g_message;
char g_uncaughtType[sizeof g_message.exceptionType];

pid_t currentThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// async-signal-safe only below, down to OnTerminate.
void dieWithSignal(int signal) {
    ReleaseSignalHandlers();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered once the handler returns and the signal is unblocked; a fault simply recurs.
    syscall(SYS_tgkill, getpid(), currentThread(), signal);
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
    const pid_t self = currentThread();
    pid_t none = 0;
    if (!__atomic_compare_exchange_n(&g_crashingThread, &none, self, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST)) {
        if (none == self) {
            dieWithSignal(signal);  // the handler itself failed
            return;
        }
        for (;;) {
            pause();  // one report per process; the first thread's ends it
        }
    }
    FillCrashMessage(g_message, signal, info, static_cast<const ucontext_t*>(context));
    std::memcpy(g_message.exceptionType, g_uncaughtType, sizeof g_uncaughtType);
    // The helper reads this process through ptrace, which a non-dumpable process refuses.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    if (send(g_socket, &g_message, sizeof g_message, MSG_NOSIGNAL) == sizeof g_message) {
        pollfd done{g_socket, POLLIN, 0};
        char answer = 0;
        if (poll(&done, 1, kDumpTimeoutMs) > 0) {
            recv(g_socket, &answer, 1, 0);
        }
    }
    dieWithSignal(signal);
}

[[noreturn]] void onTerminate() {
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        const char* name = type->name();
        std::size_t i = 0;
        for (; name[i] != '\0' && i + 1 < sizeof g_uncaughtType; ++i) {
            g_uncaughtType[i] = name[i];
        }
        g_uncaughtType[i] = '\0';
    }
    std::abort();
}

// The helper gets the socket as descriptor 3, nothing else of ours, /dev/null for its standard
// streams (a parent reading our output must not wait for it), its own session, default signals.
pid_t spawnHelper(const std::string& helperPath, const std::vector<std::string>& helperArguments,
                  int helperEnd) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(helperPath.c_str()));
    for (const std::string& argument : helperArguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, helperEnd, crash_handover::kHelperDescriptor);
    for (int stream = 0; stream <= 2; ++stream) {
        posix_spawn_file_actions_addopen(&files, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&files, crash_handover::kHelperDescriptor + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    pid_t helper = 0;
    const int failed = posix_spawn(&helper, helperPath.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return failed == 0 ? helper : -1;
}

}  // namespace

bool InstallCrashClient(const std::string& helperPath, const std::vector<std::string>& helperArguments) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    const pid_t helper = spawnHelper(helperPath, helperArguments, ends[1]);
    close(ends[1]);
    // Not waited for: a crash before the helper reads its end stays queued there, and a helper
    // that could not be run is already reported by the spawn.
    if (helper <= 0) {
        close(ends[0]);
        return false;
    }
    g_socket = ends[0];
    // Where ptrace is limited to ancestors, the helper (our child) must be named; elsewhere this
    // fails harmlessly.
    prctl(PR_SET_PTRACER, helper, 0, 0, 0);

    GiveThreadAlternateStack();
    GiveNewThreadsAlternateStacks();
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kFatalSignals) {
        sigaction(signal, &action, nullptr);
    }
    GuardSignalHandlers(kFatalSignals, std::size(kFatalSignals));
    std::set_terminate(onTerminate);
    return true;
}
