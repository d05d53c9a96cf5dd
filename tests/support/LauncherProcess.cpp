#include "LauncherProcess.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

LauncherProcess::LauncherProcess(const QString& program, const QStringList& arguments,
                                 const QString& loggingRules) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", loggingRules);
    m_process.setProcessEnvironment(environment);
    m_process.setReadChannel(QProcess::StandardError);
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

LauncherProcess::~LauncherProcess() {
    kill();
}

void LauncherProcess::kill() {
    if (running()) {
        m_process.kill();
    }
    m_process.waitForFinished();
}

QString LauncherProcess::diagnostic(const QString& text, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_diagnostics += QString::fromLocal8Bit(m_process.readAllStandardError());
        for (const QString& line : m_diagnostics.split('\n', Qt::SkipEmptyParts)) {
            if (line.contains(text)) {
                return line;
            }
        }
        if (deadline.hasExpired() || !running()) {
            return {};
        }
        m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
}

QString LauncherProcess::diagnostics() {
    m_diagnostics += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_diagnostics;
}

testing::AssertionResult LauncherProcess::exitsCleanly(int timeoutMs) {
    if (!m_process.waitForFinished(timeoutMs)) {
        return testing::AssertionFailure() << "still running after " << timeoutMs << " ms";
    }
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        return testing::AssertionFailure()
               << "ended with status " << m_process.exitCode() << ", " << diagnostics().toStdString();
    }
    return testing::AssertionSuccess();
}
