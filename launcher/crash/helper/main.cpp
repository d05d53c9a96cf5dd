#include "CrashFilter.h"
#include "platform/crash/CrashHandOver.h"

#include <csignal>

#include <unistd.h>

// vek-crash-helper: started by every launcher process first thing, it waits for that process's
// crash and writes what the crash leaves behind from outside the broken process.
int main(int argc, char** argv) {
    // Its own session: losing the terminal or the launcher's process group must not end it.
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    const std::optional<CrashReportSettings> settings =
        ParseCrashHelperArguments(std::vector<std::string>(argv + 1, argv + argc));
    const pid_t launcher = getppid();
    if (!settings) {
        return 2;
    }
    CrashMessage crash;
    if (!crash_handover::AwaitCrash(launcher, crash)) {
        return 0;
    }
    CrashFilter(*settings, crash);
    return 0;
}
