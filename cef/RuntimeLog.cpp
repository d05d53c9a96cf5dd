/*
 * Sends the process's standard error to a log file while keeping a duplicate of the original
 * descriptor, which Qt messages and started programs keep writing to.
 */
#include "RuntimeLog.h"

#include "platform/process.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_applicationStderr = -1;

void writeToApplicationStderr(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    qsizetype written = 0;
    while (written < line.size()) {
        // Loops because a write may take only part of the line; an error or a zero-byte write
        // drops the rest.
        const ssize_t n = ::write(g_applicationStderr, line.constData() + written, line.size() - written);
        if (n <= 0) {
            break;
        }
        written += n;
    }
    if (type == QtFatalMsg) {
        abort();
    }
}

}  // namespace

void StartRuntimeLog(const QString& logFile) {
    // An open saved descriptor means the log already started, so a second call changes nothing.
    if (logFile.isEmpty() || g_applicationStderr >= 0) {
        return;
    }
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    const int log =
        ::open(QFile::encodeName(logFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) {
        return;
    }
    // Duplicated at 3 or above, so the copy never takes one of the standard descriptors.
    g_applicationStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_applicationStderr < 0 || ::dup2(log, STDERR_FILENO) < 0) {
        ::close(log);
        return;
    }
    ::close(log);
    qInstallMessageHandler(writeToApplicationStderr);
    setStandardErrorForChildren(g_applicationStderr);
}
