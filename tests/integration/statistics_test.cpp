/*
 * Runs the built launcher with one-shot role arguments against the publisher simulator and checks
 * the statistics request each role sends. It also checks that an active start reports its return
 * counts and writes them to the per-user statistics file. Each role's request is read from the
 * simulator's log once its launcher has ended. requestPath instead polls the log, for a request
 * that comes while a launcher is still running.
 */
#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "StandIns.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The request of the simulator's log whose path starts with `prefix`, waiting for it.
QString requestPath(const SimulatorProcess& simulator, const QString& prefix, int timeoutMs = 20000) {
    // Stays empty if no request matches before the timeout, because the result of waitUntil is not
    // checked; callers then fail on the empty path.
    QString path;
    waitUntil(
        [&] {
            // The first match in log order wins, so with several requests under one prefix the
            // earliest is returned.
            for (const SimulatorRequest& request : simulator.requests()) {
                if (request.path.startsWith(prefix)) {
                    path = request.path;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 50);
    return path;
}

// The real launcher in a temporary home, the player's browser a stand-in first on PATH.
class Statistics : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_TRUE(m_browser.ready());
        ASSERT_TRUE(m_simulator.start());
    }

    // Runs a role that ends by itself once its request has gone out.
    testing::AssertionResult runToTheEnd(const QString& argument) {
        LauncherProcess launcher(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"), {argument});
        return launcher.exitsCleanly(30000);
    }

    // Declared before m_browser so that it is constructed first, because m_browser's initializer
    // calls m_home.filePath.
    TempHome m_home;
    StandInBrowser m_browser{m_home.filePath("browser")};
    SimulatorProcess m_simulator;
};

const QString kDeviceCode = "[0-9a-f]{32}";

TEST_F(Statistics, EachRoleSendsItsCountToTheClientHost) {
    struct {
        const char* argument;
        QString request;
    } const roles[] = {
        {"/update", "/install.htm?tag=vek&ver=3.0.1.3&count=1&deviceCode=" + kDeviceCode},
        {"/INSTALLED", "/install.htm?tag=vek&ver=3.0.1.3&count=2&deviceCode=" + kDeviceCode},
        {"/uninst", R"(/uninstall.htm?tag=vek&ver=3.0.1.3&count=1)"},
        {"/webvantorD", R"(/active.htm?tag=webvantor&ver=3.0.1.3&count=1)"},
    };
    for (const auto& role : roles) {
        // Reset for each role, so that the count of exactly one below concerns only this role's
        // run.
        m_simulator.reset();
        EXPECT_TRUE(runToTheEnd(QString::fromLatin1(role.argument))) << role.argument;
        // The role waited for its request: it is in the log as soon as the process has gone.
        QStringList paths;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            paths << request.path;
        }
        // The whole expected path is escaped, so '?' and '.' match literally. The escaped form of
        // kDeviceCode is then swapped back to the raw pattern, which leaves only the device code
        // as a regular expression. The anchors make the whole path match.
        const QRegularExpression expected('^' +
                                          QRegularExpression::escape(role.request)
                                              .replace(QRegularExpression::escape(kDeviceCode), kDeviceCode) +
                                          '$');
        // Exactly one match, so a request sent twice fails as surely as a missing one.
        EXPECT_EQ(paths.filter(expected).size(), 1) << role.argument << ": " << paths.join(' ').toStdString();
    }
}

TEST_F(Statistics, ActiveStartSendsTheReturnCountsAndKeepsThemInTheUserFile) {
    ASSERT_TRUE(runToTheEnd("/Installed"));
    // The current UTC date as eight digits (year, month, day), which the install role is expected
    // to have recorded as its install day.
    const QString installDay = QDateTime::currentDateTimeUtc().date().toString("yyyyMMdd");
    {
        // Scoped, so the launcher object is destroyed before the statistics file is read.
        LauncherProcess launcher(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"), {"/vekD"});
        const QString path = requestPath(m_simulator, "/active.htm?tag=vek&");
        EXPECT_TRUE(
            QRegularExpression("^/active\\.htm\\?tag=vek&ver=3\\.0\\.1\\.3&count=1&apartdays=0&keepdays=1&"
                               "weekdays=1&installDay=" +
                               installDay + "&deviceCode=" + kDeviceCode + '$')
                .match(path)
                .hasMatch())
            << path.toStdString();
    }
    QFile statistics(m_home.filePath(".local/share/Vantor/Halvard/Statistic.ini"));
    ASSERT_TRUE(statistics.open(QIODevice::ReadOnly));
    const QByteArray text = statistics.readAll();
    // Each line is checked as a substring of the whole file, not as a parsed key.
    for (const char* line : {"Game=1", "Inst=1", "keepdays=1", "weekdays=1"}) {
        EXPECT_TRUE(text.contains(line)) << line << " in " << text.toStdString();
    }
    // The same device, whatever the role.
    const QString install = requestPath(m_simulator, "/install.htm");
    const QString active = requestPath(m_simulator, "/active.htm?tag=vek&");
    // By the patterns above, the last 32 characters of both paths are the device code.
    EXPECT_EQ(install.right(32), active.right(32));
}

}  // namespace
