/*
 * Tests how the launcher hands a newer advertised version over to its updater. SetUp copies the
 * built launcher and library into a program folder of the temporary home and writes an Update
 * script that records its arguments and niceness. advertise sets the configuration body that the
 * simulator serves at kConfigPath, and startLauncher runs that folder's launcher with update
 * diagnostics enabled. Each test then checks either the updater's record for a hand-over, or that
 * no record exists and the main window opens with both feed links.
 */
#include "GameWindows.h"
#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "StandIns.h"
#include "TempHome.h"
#include "Version.h"
#include "endpoints.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// configRequests counts only exact matches of this path.
const QString kConfigPath = "/update/Configvek.htm";
// Advertised as UpdAddr and expected back as the updater's first argument.
const QString kPackage = "http://127.0.0.1:18401/update/vek-next.zip";

// A program folder of its own in the temporary home, whose "Update" is a stand-in that writes
// the number of its arguments, each one on a line, and its niceness; and a stand-in for the player's browser
// first on PATH, writing the address it was given.
class UpdateHandOver : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_TRUE(QDir().mkpath(programFolder()));
        for (const char* file : {"vek", "libOstrel.so"}) {
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, programFolder() + '/' + file));
        }
        // printf prints each value on its own line: the argument count, each argument, then "nice
        // N". With four arguments the record is six lines, "4", the four values, then the
        // niceness. The record is overwritten on each run.
        ASSERT_TRUE(WriteScript(
            programFolder() + "/Update",
            "printf '%s\\n' \"$#\" \"$@\" \"nice $(nice)\" > '" + updaterRecord().toUtf8() + "'\n"));
        ASSERT_TRUE(m_browser.ready());
        ASSERT_TRUE(m_simulator.start());
    }

    void TearDown() override {
        // Gives back the owner write permission that ReadOnlyProgramFolderNeverFindsAnUpdate
        // removed from the folder.
        QFile(programFolder()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString programFolder() const { return m_home.filePath("Program Files/vek"); }
    QString updaterRecord() const { return m_home.filePath("updater-arguments"); }

    void advertise(const QString& version, const QString& address) {
        // An ini-style body with CRLF line ends.
        QString config = "[VerKey]\r\nvekVer=" + version + "\r\n";
        // An empty address leaves out the UpdAddr line entirely, which the NoAddress case relies
        // on.
        if (!address.isEmpty()) {
            config += "UpdAddr=" + address + "\r\n";
        }
        m_simulator.setBehaviour("client", kConfigPath, "body", config);
    }

    std::unique_ptr<LauncherProcess> startLauncher(const QStringList& arguments = {},
                                                   const QString& program = {}) const {
        // With no program given, the launcher in the copied program folder is run.
        return std::make_unique<LauncherProcess>(program.isEmpty() ? programFolder() + "/vek" : program,
                                                 arguments,
                                                 "vek.startup=true\nvek.update=true\nvek.mainwindow=true");
    }

    int configRequests() const {
        int count = 0;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            count += request.path == kConfigPath ? 1 : 0;
        }
        return count;
    }

    static testing::AssertionResult opensTheMainWindowWithBothLinks(LauncherProcess& launcher) {
        // Waits up to 20 seconds for the first "feed link shown" line. It then counts those lines
        // in the diagnostics as they stand at that moment, and only exactly two pass.
        const QString first = launcher.diagnostic("feed link shown", 20000);
        const QStringList lines = launcher.diagnostics().split('\n');
        if (first.isEmpty() || lines.filter("feed link shown").size() != 2) {
            return testing::AssertionFailure() << launcher.diagnostics().toStdString();
        }
        return testing::AssertionSuccess();
    }

    TempHome m_home;
    StandInBrowser m_browser{m_home.filePath("browser")};
    SimulatorProcess m_simulator;
    // One above the installed version number: if getVersion returns N, this holds the text of N+1.
    const QString m_newer = QString::number(Version::getVersion() + 1);
    // What the stand-in records of a process at this test's own niceness.
    const QString m_ownNiceness = QStringLiteral("nice %1\n").arg(::getpriority(PRIO_PROCESS, 0));
};

TEST_F(UpdateHandOver, NewerVersionStartsTheUpdaterWithFourValuesAndEnds) {
    advertise(m_newer, kPackage);
    // Three kinds of start: no arguments, the /vekD role, and a link with the vekvantor scheme;
    // each must hand over.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"/vekD"}, QStringList{"vekvantor://play"}}) {
        // Removed first, so AwaitRecord reads what this start's updater wrote.
        QFile::remove(updaterRecord());
        const auto launcher = startLauncher(arguments);
        EXPECT_TRUE(launcher->exitsCleanly(20000)) << arguments.join(' ').toStdString();
        // At normal priority: the launcher it starts when done would inherit anything lower.
        EXPECT_EQ(AwaitRecord(updaterRecord()),
                  "4\n" + kPackage + "\n" + m_newer + "\nVektra\nvek\n" + m_ownNiceness);
        EXPECT_FALSE(launcher->diagnostics().contains("feed link shown"));
        EXPECT_FALSE(QFile::exists(programFolder() + "/Configvek.htm"));
    }
    // Each hand-over was counted and reported before the launcher ended.
    QStringList paths;
    for (const SimulatorRequest& request : m_simulator.requests()) {
        paths << request.path;
    }
    // Each run raises the counter by one, so the three hand-overs are expected as count 1, 2 and
    // 3.
    for (const char* count : {"1", "2", "3"}) {
        EXPECT_TRUE(paths.contains(QStringLiteral("/update.htm?tag=vek&ver=3.0.1.3&count=") + count))
            << paths.join(' ').toStdString();
    }
}

// Values the updater would refuse, or that would reach it as more or other values: the
// updater would refuse them only once the launcher had ended, leaving the player nothing.
struct RefusedCase {
    const char* name;
    QString versionTail;  // after the newer version
    QString address;
};

class UpdateHandOverRefused : public UpdateHandOver, public testing::WithParamInterface<RefusedCase> {};

TEST_P(UpdateHandOverRefused, OpenTheMainWindowAndItsLoginInstead) {
    advertise(m_newer + GetParam().versionTail, GetParam().address);
    const auto launcher = startLauncher();
    EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    EXPECT_FALSE(launcher->diagnostic("remote configuration refused", 0).isEmpty())
        << launcher->diagnostics().toStdString();
    EXPECT_FALSE(launcher->diagnostic("login process", 20000).isEmpty())
        << launcher->diagnostics().toStdString();
    // The configuration is fetched once and not again after it is refused.
    EXPECT_EQ(configRequests(), 1);
    EXPECT_FALSE(QFile::exists(updaterRecord()));
}

INSTANTIATE_TEST_SUITE_P(
    Values, UpdateHandOverRefused,
    testing::Values(RefusedCase{"BlankInVersion", " beta", kPackage},
                    RefusedCase{"BlankInAddress", "", "http://127.0.0.1:18401/update/vek next.zip"},
                    RefusedCase{"QuoteInVersion", "\"", kPackage},
                    RefusedCase{"VersionThatIsAPath", "/x", kPackage}, RefusedCase{"NoAddress", "", {}},
                    // Within what the configuration keeps, past what the updater's line holds.
                    RefusedCase{"AddressTooLongForTheLine", "",
                                "http://127.0.0.1:18401/" + QString(485, u'a')}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateHandOver, AnotherUpdaterAtWorkLeavesTheInstalledVersionToThePlayer) {
    advertise(m_newer, kPackage);
    // flock(1) stands in for an updater of the game holding its lock.
    QProcess holder;
    // flock takes the lock on this file and, with --no-fork, holds it while sleep runs for up to
    // 60 seconds, so the launcher sees a lock already held.
    holder.start("flock", {"--no-fork", m_home.filePath("run/SingleVantorvek.lock"), "sleep", "60"});
    ASSERT_TRUE(holder.waitForStarted());
    const auto launcher = startLauncher();
    EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    EXPECT_FALSE(launcher->diagnostic("an updater for the game is running already", 0).isEmpty())
        << launcher->diagnostics().toStdString();
    EXPECT_FALSE(QFile::exists(updaterRecord()));
    // Killing flock releases the lock before the test ends.
    holder.kill();
    holder.waitForFinished();
}

TEST_F(UpdateHandOver, OlderVersionOpensTheMainWindowWithBothFeedLinks) {
    // One below the installed version, so no hand-over is expected.
    advertise(QString::number(Version::getVersion() - 1), kPackage);
    const auto launcher = startLauncher();
    EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    EXPECT_EQ(configRequests(), 1);
    EXPECT_FALSE(QFile::exists(updaterRecord()));
}

TEST_F(UpdateHandOver, OtherArgumentsAndFeedsWithoutTheFlagMakeNoCheck) {
    advertise(m_newer, kPackage);
    {
        // Neither a role nor a link, so no update check is expected.
        const auto launcher = startLauncher({"/home/player/notes.txt"});
        EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    }
    // A community feed answer with "update" set to true; the check below expects it to cause no
    // configuration fetch either.
    m_simulator.setBehaviour("community", "/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek", "body",
                             R"({"status":1,"data":{"btn":"b","show":1,"update":true}})");
    {
        const auto launcher = startLauncher();
        EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    }
    // Zero fetches across both starts.
    EXPECT_EQ(configRequests(), 0);
    EXPECT_FALSE(QFile::exists(updaterRecord()));
}

TEST_F(UpdateHandOver, ReadOnlyProgramFolderNeverFindsAnUpdate) {
    advertise(m_newer, kPackage);
    // The owner loses write permission, so the launcher cannot write into its folder.
    ASSERT_TRUE(QFile(programFolder())
                    .setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Root writes anywhere unless it gives up overriding file permissions.
    const auto launcher =
        geteuid() == 0
            ? std::make_unique<LauncherProcess>(
                  "setpriv",
                  QStringList{"--bounding-set", "-dac_override,-dac_read_search", programFolder() + "/vek"},
                  "vek.startup=true\nvek.mainwindow=true")
            : startLauncher();
    EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    // The configuration is still fetched once, but the updater is never started.
    EXPECT_EQ(configRequests(), 1);
    EXPECT_FALSE(QFile::exists(updaterRecord()));
}

TEST_F(UpdateHandOver, MissingUpdaterIsReportedOnceItsHelpPageOpenedAndTheInstalledVersionOpens) {
    advertise(m_newer, kPackage);
    // With the updater gone, its start fails and the launcher shows a box.
    ASSERT_TRUE(QFile::remove(programFolder() + "/Update"));
    {
        const auto launcher = startLauncher();
        ASSERT_TRUE(answerMessageBox({}, BoxButton::Second));
        EXPECT_FALSE(launcher->diagnostic("updater not started: error 2", 0).isEmpty())
            << launcher->diagnostics().toStdString();
        EXPECT_EQ(AwaitRecord(m_browser.record()), endpoints::updateHelpPage() + "\n");
        EXPECT_TRUE(opensTheMainWindowWithBothLinks(*launcher));
    }
    // Its login process too, or the next start would find a launcher of the folder running.
    for (const qint64 pid : processesRunningImage(programFolder() + "/vek")) {
        terminateProcess(pid);
    }
    // The next start remembers and goes straight on.
    const auto again = startLauncher();
    EXPECT_TRUE(opensTheMainWindowWithBothLinks(*again));
    EXPECT_FALSE(again->diagnostics().contains("vek.update: updater not started"))
        << again->diagnostics().toStdString();
    EXPECT_FALSE(again->diagnostic("the installed version is started until", 0).isEmpty());
}

}  // namespace
