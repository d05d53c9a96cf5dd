#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A `vek` process in the test's temporary home with its diagnostics (the categories in
// `loggingRules`) on stderr; the login and page processes it starts write to the same stderr.
// Killed on destruction if still running.
class LauncherProcess {
public:
    explicit LauncherProcess(const QString& program = QStringLiteral(VEK_PROGRAM_FOLDER "/vek"),
                             const QStringList& arguments = {},
                             const QString& loggingRules = QStringLiteral("vek.startup=true"));
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    void kill();

    // The first diagnostics line, of any process so far, that contains `text`, waiting for it;
    // empty when none came.
    QString diagnostic(const QString& text, int timeoutMs = 10000);
    QString diagnostics();

    // True when it ended by itself within the time, with status 0.
    testing::AssertionResult exitsCleanly(int timeoutMs = 5000);

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};
