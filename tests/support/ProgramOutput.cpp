/*
 * Runs a short program and returns its trimmed standard output, or nothing on failure.
 */
#include "ProgramOutput.h"

#include <QProcess>

std::optional<QString> ProgramOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Only the timeout case leaves the process running; kill and wait reap it before
        // returning.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
