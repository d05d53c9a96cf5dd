/*
 * Puts a child at the head of its own process group, then ends that whole group.
 */
#include "ProcessGroup.h"

#include <QProcess>

#include <csignal>

#include <signal.h>
#include <unistd.h>

void LeadOwnProcessGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void EndProcessGroup(QProcess& process, int timeoutMs) {
    const auto group = static_cast<pid_t>(process.processId());
    if (group <= 0) {
        return;
    }
    ::kill(-group, SIGTERM);
    if (!process.waitForFinished(timeoutMs)) {
        ::kill(-group, SIGKILL);
        process.waitForFinished();
    }
}
