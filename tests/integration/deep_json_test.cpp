#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "platform/process.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kButtonFeedPath = "/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek";
const QString kTipsFeedPath = "/webgame/home/api-wd-func-getTipsInfo-app-vek";
// Far under any size limit, far deeper than a JSON reader recurses by default.
const QByteArray kDeepJson(1100, '[');

// Every place that parses JSON from outside: a reply nested this deep is refused like any other
// unusable one, and the program goes on.

TEST(DeepJson, LauncherStartsPastDeeplyNestedFeeds) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    const TempHome home;
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    simulator.setBehaviour("community", kButtonFeedPath, "body", QString::fromLatin1(kDeepJson));
    simulator.setBehaviour("community", kTipsFeedPath, "body", QString::fromLatin1(kDeepJson));

    LauncherProcess vek(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"), {"/vekD"},
                        "vek.startup=true;vek.feeds=true");
    // Said by the login process the main window starts: start-up got past both feeds.
    EXPECT_FALSE(vek.diagnostic("page role for the main window", 30000).isEmpty())
        << vek.diagnostics().toStdString();
    EXPECT_TRUE(vek.running()) << vek.diagnostics().toStdString();
    const QString diagnostics = vek.diagnostics();
    // The main process's two, and the login process's own as they come.
    EXPECT_GE(diagnostics.count("not accepted show 0 update 0"), 2) << diagnostics.toStdString();

    for (const qint64 login : processesRunningImage(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"))) {
        if (login != vek.pid()) {
            terminateProcess(login);
        }
    }
}

TEST(DeepJson, SimulatorRefusesDeeplyNestedRules) {
    QTemporaryDir folder;
    QFile rules(folder.filePath("behaviours.json"));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write(kDeepJson);
    rules.close();
    QProcess refused;
    refused.start(SimulatorProcess::program(), {"--behaviours", rules.fileName()});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(refused.exitCode(), 2);
    EXPECT_TRUE(refused.readAllStandardError().contains("not JSON"));

    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.start());
    EXPECT_EQ(simulator.control("/__sim/behaviour", kDeepJson), 400);
    // And it still takes a sound rule.
    simulator.setBehaviour("community", kTipsFeedPath, "404");
}

}  // namespace
