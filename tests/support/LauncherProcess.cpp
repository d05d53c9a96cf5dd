/*
 * Runs vek as a child QProcess with QT_LOGGING_RULES set to the given categories and its stderr
 * sent to a file in its own temporary folder. diagnostics reads that file whole on each call and
 * diagnostic polls it for a line; kill and the destructor end the process and wait for it.
 */
#include "LauncherProcess.h"

#include "WaitUntil.h"

#include <QFile>
#include <QProcessEnvironment>

LauncherProcess::LauncherProcess(const QString& program, const QStringList& arguments,
                                 const QString& loggingRules) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", loggingRules);
    m_process.setProcessEnvironment(environment);
    // A file, not a pipe: the processes vek starts keep writing to it after vek itself has gone,
    // and a pipe closed with vek would end them for writing, hiding whether they end by
    // themselves.
    m_process.setStandardErrorFile(m_folder.filePath("stderr.log"));
    m_process.start(program, arguments);
    // After this wait, running() tells whether the program actually started.
    m_process.waitForStarted();
}

LauncherProcess::~LauncherProcess() {
    kill();
}

void LauncherProcess::kill() {
    // Killed only while running; the wait then returns once the process has ended, at once when it
    // never ran.
    if (running()) {
        m_process.kill();
    }
    m_process.waitForFinished();
}

QString LauncherProcess::diagnostic(const QString& text, int timeoutMs) {
    QString found;
    waitUntil(
        [&] {
            for (const QString& line : diagnostics().split('\n', Qt::SkipEmptyParts)) {
                if (line.contains(text)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 50);
    return found;
}

QString LauncherProcess::diagnostics() {
    QFile log(m_folder.filePath("stderr.log"));
    // A log that cannot be opened reads as an empty string.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

testing::AssertionResult LauncherProcess::exitsCleanly(int timeoutMs) {
    if (!m_process.waitForFinished(timeoutMs)) {
        return testing::AssertionFailure() << "still running after " << timeoutMs << " ms";
    }
    // A crash fails even when its exit code is 0, and the message carries the whole log.
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        return testing::AssertionFailure()
               << "ended with status " << m_process.exitCode() << ", " << diagnostics().toStdString();
    }
    return testing::AssertionSuccess();
}
