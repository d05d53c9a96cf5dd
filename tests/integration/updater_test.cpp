#include "FileTree.h"
#include "GameWindows.h"
#include "PackageBuilder.h"
#include "PackageDownload.h"
#include "Signing.h"
#include "SimulatorProcess.h"
#include "StandIns.h"
#include "TempHome.h"
#include "UpdateRecord.h"
#include "Version.h"
#include "WaitUntil.h"
#include "XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

const QString kPackageAddress = "http://127.0.0.1:18401/update/vek-next.zip";
const QString kPackagePath = "/update/vek-next.zip";
// The versions on either side of the installed one, as their version libraries report them.
const qint32 kNext = Version::getVersion() + 1;
const QString kNextText = QString::number(kNext);

// A launcher that says which version it is and how it was started: with how many arguments,
// at which niceness.
QByteArray standInLauncher(const QByteArray& version, const QString& record) {
    return "#!/bin/sh\n# " + version + "\necho \"" + version + " $# nice $(nice)\" > '" + record.toUtf8() +
           "'\n";
}

// What the stand-in records when started without arguments at this process's own niceness,
// which the updater started here runs at too.
std::string startRecord(const QByteArray& version) {
    return version.toStdString() + " 0 nice " + std::to_string(::getpriority(PRIO_PROCESS, 0)) + '\n';
}

// The version library each version of the stand-in launcher comes with.
QString LibraryOf(const QByteArray& version) {
    if (version == "new") {
        return QStringLiteral(VEK_NEXT_VERSION_LIBRARY);
    }
    if (version == "older") {
        return QStringLiteral(VEK_PREVIOUS_VERSION_LIBRARY);
    }
    return QStringLiteral(VEK_PROGRAM_FOLDER "/libOstrel.so");
}

// The updater from the build, copied into a program folder of the temporary home with the old
// version of a small launcher and the installed version library; the simulator serves the next
// version, built and signed here.
class Updater : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        ASSERT_TRUE(QDir().mkpath(programFile("data")));
        // The launcher's per-user data folder, which the updater's working folder goes into.
        ASSERT_TRUE(QDir().mkpath(m_home.filePath("Documents/VantorKestrel")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/Update"), programFile("Update")));
        writeVersion(oldFolder(), "old");
        writeVersion(m_home.filePath("new"), "new");
        for (const char* name : {"vek", "libOstrel.so", "data/level.txt"}) {
            ASSERT_TRUE(QFile::copy(oldFolder() + '/' + name, programFile(name))) << name;
        }
        ASSERT_TRUE(QFile(programFile("vek")).setPermissions(QFile(oldFolder() + "/vek").permissions()));
    }

    void writeVersion(const QString& folder, const QByteArray& version) {
        WriteFile(folder + "/vek", standInLauncher(version, restartRecord()), 0755);
        WriteFile(folder + "/libOstrel.so", ReadFile(LibraryOf(version)));
        WriteFile(folder + "/data/level.txt", "level data " + version);
    }

    QString programFile(const QString& name) const { return m_home.filePath("Program Files/vek/" + name); }
    QString oldFolder() const { return m_home.filePath("old"); }
    QString restartRecord() const { return m_home.filePath("restarted"); }
    QString contentFolder() const { return m_home.filePath("content"); }

    // Builds the package from the old to the new folder, signed with `key` as bringing `version`.
    void publish(const QByteArray& key, qint32 version = kNext) {
        QDir().mkpath(contentFolder() + "/client/update");
        const PackageResult built =
            BuildPackage({oldFolder(), m_home.filePath("new"),
                          contentFolder() + "/client/update/vek-next.zip", key, false, 936, version});
        ASSERT_EQ(built.status, PackageStatus::Built) << built.reason.toStdString();
        ASSERT_TRUE(m_simulator.start(contentFolder()));
    }

    static QByteArray demoKey() { return ReadFile(QStringLiteral(VEK_DEMO_SIGNING_KEY)).trimmed(); }

    // `runAs` goes in front of the program: a command that runs it with other rights.
    void startUpdater(QProcess& updater, const QStringList& arguments, const QStringList& runAs = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "vek.updater*=true");
        updater.setProcessEnvironment(environment);
        updater.setProcessChannelMode(QProcess::MergedChannels);
        updater.setWorkingDirectory(m_home.path());
        if (runAs.isEmpty()) {
            updater.start(programFile("Update"), arguments);
        } else {
            updater.start(runAs.first(), runAs.mid(1) + QStringList{programFile("Update")} + arguments);
        }
        ASSERT_TRUE(updater.waitForStarted());
    }

    QString packagePath() const {
        return m_home.filePath("Documents/VantorKestrel/vek/Update/vek_Upd_" + kNextText + ".zip");
    }
    QString updateFolder() const { return packagePath().section('/', 0, -2); }

    bool programFolderHolds(const QByteArray& version) const {
        return ReadFile(programFile("vek")) == standInLauncher(version, restartRecord()) &&
               ReadFile(programFile("libOstrel.so")) == ReadFile(LibraryOf(version)) &&
               ReadFile(programFile("data/level.txt")) == "level data " + version;
    }

    // The failure the player's update record holds against the announcement of `version`.
    std::optional<RememberedFailure> recordedFailure(const QString& version = kNextText) const {
        return UpdateRecord(UpdateRecord::DefaultFilePath(), "vek", programFile(""))
            .HoldsBack({version, kPackageAddress}, QDateTime::currentDateTimeUtc());
    }

    int packageRequests() const {
        int count = 0;
        for (const SimulatorRequest& request : m_simulator.requests()) {
            count += request.path == kPackagePath ? 1 : 0;
        }
        return count;
    }

    // Whether the simulator has been asked for `path`; it logs a request as its answer starts.
    bool asked(const QString& path) const {
        const QList<SimulatorRequest> requests = m_simulator.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const SimulatorRequest& request) { return request.path == path; });
    }

    // The player closes the progress dialog: the updater ends, changes nothing and starts
    // nothing; what had arrived of the package stays for the next run to continue.
    void closeAndExpectNothingChanged(QProcess& updater, const XWindow& dialog) {
        // The close button sits in the top-right corner.
        ASSERT_TRUE(clickInWindow(dialog, {dialog.geometry.width() - 16, 14}));
        EXPECT_TRUE(updater.waitForFinished(5000));
        EXPECT_TRUE(updater.readAll().contains("progress dialog ended with 2"));
        EXPECT_TRUE(programFolderHolds("old"));
        EXPECT_FALSE(QFile::exists(restartRecord()));
        EXPECT_FALSE(recordedFailure()) << "a cancel is no failure";
    }

    // The updater says so in a box, changes nothing, keeps the failure of the announcement of
    // `version` on record and starts the installed launcher again.
    void expectFailureToldAndOldLauncherRestarted(QProcess& updater, const QString& version = kNextText) {
        ASSERT_TRUE(answerMessageBox({}, BoxButton::Only)) << updater.readAll().toStdString();
        ASSERT_TRUE(updater.waitForFinished(10000));
        EXPECT_TRUE(updater.readAll().contains("progress dialog ended with 3"));
        EXPECT_EQ(AwaitRecord(restartRecord()).toStdString(), startRecord("old"));
        EXPECT_TRUE(programFolderHolds("old"));
        EXPECT_FALSE(QDir(programFile("updateTemp")).exists());
        EXPECT_TRUE(recordedFailure(version));
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
};

TEST_F(Updater, InstallsASignedPackageAndRestartsTheNewLauncherWithoutArguments) {
    publish(demoKey());
    // An earlier failure of the same update is forgotten once it succeeds.
    UpdateRecord(UpdateRecord::DefaultFilePath(), "vek", programFile(""))
        .RememberFailure({kNextText, kPackageAddress}, "download", QDateTime::currentDateTimeUtc());
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    ASSERT_TRUE(updater.waitForFinished(30000)) << updater.readAll().toStdString();
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_TRUE(programFolderHolds("new")) << updater.readAll().toStdString();
    // Not idle: the launcher and its engine processes keep the priority they are started with.
    EXPECT_EQ(AwaitRecord(restartRecord()).toStdString(), startRecord("new"));
    EXPECT_TRUE(QDir(updateFolder()).isEmpty()) << "the package and its manifest are removed";
    EXPECT_FALSE(QDir(programFile("updateTemp")).exists());
    EXPECT_FALSE(recordedFailure());
}

// Packages the updater refuses: each one's failure is told, nothing changes, the installed
// launcher starts again.
struct RefusedPackageCase {
    const char* name;
    const char* newVersion;  // the stand-in launcher and version library the package brings
    qint32 signedVersion;
    QString announced;
    bool packageAsked;  // refused only once it is there, or already by its manifest
};

void PrintTo(const RefusedPackageCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdaterRefusal : public Updater, public testing::WithParamInterface<RefusedPackageCase> {};

TEST_P(UpdaterRefusal, ChangesNothingAndStartsTheInstalledLauncherAgain) {
    const RefusedPackageCase& row = GetParam();
    writeVersion(m_home.filePath("new"), row.newVersion);
    publish(std::string_view(row.name) == "SignedWithAnotherKey" ? GenerateSigningKeyPair().privateKeyHex
                                                                 : demoKey(),
            row.signedVersion);
    QProcess updater;
    startUpdater(updater, {kPackageAddress, row.announced, "Vektra", "vek"});
    expectFailureToldAndOldLauncherRestarted(updater, row.announced);
    EXPECT_EQ(packageRequests() > 0, row.packageAsked);
    EXPECT_TRUE(QDir(updateFolder()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Packages, UpdaterRefusal,
    testing::Values(
        RefusedPackageCase{"SignedWithAnotherKey", "new", kNext, kNextText, false},
        // A genuine older package served for the announcement of a newer version.
        RefusedPackageCase{"OlderPackageAnnouncedAsNewer", "older", kNext - 2, kNextText, false},
        // The real next package, announced as a version past it.
        RefusedPackageCase{"AnnouncedPastThePackage", "new", kNext, QString::number(kNext + 1), false},
        // Announced and signed alike, but older than what is installed.
        RefusedPackageCase{"OlderThanTheInstalledVersion", "older", kNext - 2, QString::number(kNext - 2),
                           false},
        // Signed as the next version, but its version library stays the installed one: every
        // file goes back once the library is read.
        RefusedPackageCase{"VersionLibraryStaysBehind", "old-with-new-files", kNext, kNextText, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    QString mode;   // the simulator's, for the package
    bool partKept;  // what came is kept for the next run to continue
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdaterDownloadFailure : public Updater, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpdaterDownloadFailure, SaysSoAndStartsTheInstalledLauncherAgain) {
    publish(demoKey());
    m_simulator.setBehaviour("client", kPackagePath, GetParam().mode);
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    expectFailureToldAndOldLauncherRestarted(updater);
    EXPECT_EQ(QFile::exists(packagePath()), GetParam().partKept);
    EXPECT_FALSE(QFile::exists(ManifestPathFor(packagePath())));
}

INSTANTIATE_TEST_SUITE_P(Answers, UpdaterDownloadFailure,
                         testing::Values(FailureCase{"NotFound", u"404"_s, false},
                                         FailureCase{"CutShort", u"short"_s, true},
                                         FailureCase{"Chunked", u"chunked"_s, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A download cut short at a given byte: the next try asks for the rest only, and installs.
struct CutCase {
    const char* name;
    int percent;
};

void PrintTo(const CutCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdaterResume : public Updater, public testing::WithParamInterface<CutCase> {};

TEST_P(UpdaterResume, NextTryFetchesTheRestOnly) {
    publish(demoKey());
    const qint64 size = QFileInfo(contentFolder() + "/client/update/vek-next.zip").size();
    const qint64 cut = size * GetParam().percent / 100;
    m_simulator.setCutAt("client", kPackagePath, cut);
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    ASSERT_TRUE(updater.waitForFinished(60000)) << updater.readAll().toStdString();
    EXPECT_TRUE(programFolderHolds("new")) << updater.readAll().toStdString();

    QList<SimulatorRequest> asked;
    for (const SimulatorRequest& request : m_simulator.requests()) {
        if (request.path == kPackagePath) {
            asked.append(request);
        }
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked[0].headers.contains("Range"));
    EXPECT_EQ(asked[1].headers.value("Range"), "bytes=" + QString::number(cut) + "-");
    EXPECT_EQ(asked[1].status, 206);
}

INSTANTIATE_TEST_SUITE_P(Cuts, UpdaterResume,
                         testing::Values(CutCase{"AtThirtyPercent", 30}, CutCase{"AtSixtyPercent", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Updater, PackageServedFromAnotherHostOfThePublishersIsFollowed) {
    publish(demoKey());
    // The publisher's second host plays a CDN.
    ASSERT_TRUE(QDir().mkpath(contentFolder() + "/community/cdn"));
    ASSERT_TRUE(QFile::copy(contentFolder() + "/client/update/vek-next.zip",
                            contentFolder() + "/community/cdn/vek-next.zip"));
    m_simulator.setBehaviour("client", kPackagePath, "redirect", "http://127.0.0.2:18401/cdn/vek-next.zip");
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    ASSERT_TRUE(updater.waitForFinished(30000)) << updater.readAll().toStdString();
    EXPECT_TRUE(programFolderHolds("new")) << updater.readAll().toStdString();
}

TEST_F(Updater, PackageRedirectedOffThePublishersHostsIsRefused) {
    publish(demoKey());
    m_simulator.setBehaviour("client", kPackagePath, "redirect", "http://127.0.0.4:18401/vek-next.zip");
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    expectFailureToldAndOldLauncherRestarted(updater);
    for (const SimulatorRequest& request : m_simulator.requests()) {
        EXPECT_NE(request.role, "external-login") << "asked the host off the publisher's domains";
    }
}

TEST_F(Updater, CancelReachesADrippingManifest) {
    publish(demoKey());
    // Eight bytes every ten seconds.
    m_simulator.setBehaviour("client", kPackagePath + ".manifest", "slow", {}, 10000);
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    const auto dialog = waitForWindow(u"Vektra, 微端版本下载中..."_s, 15000);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return asked(kPackagePath + ".manifest"); }, 10000));
    const auto clicked = std::chrono::steady_clock::now();
    closeAndExpectNothingChanged(updater, *dialog);
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(3));
    EXPECT_TRUE(QDir(updateFolder()).isEmpty());
}

TEST_F(Updater, ClosingTheDialogWhileDownloadingEndsWithoutARestart) {
    publish(demoKey());
    m_simulator.setBehaviour("client", kPackagePath, "slow", {}, 1000);
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    const auto dialog = waitForWindow(u"Vektra, 微端版本下载中..."_s, 15000);
    ASSERT_TRUE(dialog);
    // Asked for, the package is on its way.
    ASSERT_TRUE(waitUntil([&] { return asked(kPackagePath); }, 10000));
    closeAndExpectNothingChanged(updater, *dialog);
    // What came of it, if anything, stays with what the next run needs to continue it.
    if (QFileInfo(packagePath()).size() > 0) {
        EXPECT_TRUE(QFile::exists(ResumeStatePathFor(packagePath())));
    }
}

TEST_F(Updater, EndsOnlyTheLaunchersOfItsOwnFolder) {
    // Running launchers: a program file named like the launcher, here and elsewhere.
    ASSERT_TRUE(QFile::remove(programFile("vek")));
    ASSERT_TRUE(QFile::copy("/bin/sleep", programFile("vek")));
    ASSERT_TRUE(QFile::copy("/bin/sleep", m_home.filePath("vek")));
    QProcess here;
    QProcess elsewhere;
    here.start(programFile("vek"), {"60"});
    elsewhere.start(m_home.filePath("vek"), {"60"});
    ASSERT_TRUE(here.waitForStarted() && elsewhere.waitForStarted());

    // No package is published: the download fails, and the updater says so.
    ASSERT_TRUE(QDir().mkpath(contentFolder() + "/client"));
    ASSERT_TRUE(m_simulator.start(contentFolder()));
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"});
    ASSERT_TRUE(answerMessageBox({}, BoxButton::Only));
    ASSERT_TRUE(updater.waitForFinished(20000));
    EXPECT_TRUE(here.waitForFinished(5000));
    EXPECT_EQ(here.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(elsewhere.state(), QProcess::Running);
    elsewhere.kill();
    elsewhere.waitForFinished();
}

TEST_F(Updater, RunsOncePerGameTag) {
    publish(demoKey());
    // A slow answer keeps the first updater downloading.
    m_simulator.setBehaviour("client", "/update/vek-next.zip", "slow", {}, 2000);
    QProcess first;
    startUpdater(first, {kPackageAddress, kNextText, "Vektra", "vek"});
    ASSERT_TRUE(waitForWindow(u"Vektra, 微端版本下载中..."_s, 15000));

    QProcess sameTag;
    startUpdater(sameTag, {kPackageAddress, kNextText, "Vektra", "vek"});
    EXPECT_TRUE(sameTag.waitForFinished(10000));
    EXPECT_TRUE(sameTag.readAll().contains("another updater for")) << "it ended for the guard";

    QProcess otherTag;
    startUpdater(otherTag, {kPackageAddress, kNextText, "Other", "other"});
    EXPECT_TRUE(waitForWindow(u"Other, 微端版本下载中..."_s, 15000));
    for (QProcess* updater : {&first, &otherTag}) {
        updater->kill();
        updater->waitForFinished();
    }
}

TEST_F(Updater, LeavesAFolderThePlayerCannotWriteToThePackageManager) {
    publish(demoKey());
    const QString folder = m_home.filePath("Program Files/vek");
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
    // Root writes anywhere unless it gives up overriding file permissions.
    const QStringList runAs = ::geteuid() == 0
                                  ? QStringList{"setpriv", "--bounding-set", "-dac_override,-dac_read_search"}
                                  : QStringList{};
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText, "Vektra", "vek"}, runAs);
    const testing::AssertionResult answered = answerMessageBox({}, BoxButton::Only);
    const bool finished = updater.waitForFinished(10000);
    QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
    ASSERT_TRUE(answered) << updater.readAll().toStdString();
    ASSERT_TRUE(finished);
    const QByteArray output = updater.readAll();
    EXPECT_TRUE(output.contains("the program folder cannot be written")) << output.toStdString();
    EXPECT_FALSE(output.contains("progress dialog")) << output.toStdString();
    EXPECT_TRUE(programFolderHolds("old"));
    for (const SimulatorRequest& request : m_simulator.requests()) {
        EXPECT_FALSE(request.path.startsWith(u"/update/"_s)) << "nothing is fetched";
    }
    // Started again, the launcher would find the same update and hand over once more.
    EXPECT_TRUE(AwaitRecord(restartRecord(), 1000).isEmpty());
}

TEST_F(Updater, RefusedHandOverStartsTheInstalledLauncherAgainAndIsRecorded) {
    QProcess updater;
    startUpdater(updater, {kPackageAddress, kNextText + "/x", "Vektra", "vek"});
    ASSERT_TRUE(updater.waitForFinished(10000));
    EXPECT_TRUE(updater.readAll().contains("not the launcher's hand-over"));
    EXPECT_EQ(AwaitRecord(restartRecord()).toStdString(), startRecord("old"));
    EXPECT_TRUE(recordedFailure(kNextText + "/x"));
    EXPECT_TRUE(programFolderHolds("old"));
}

TEST_F(Updater, AnythingButFourValuesEndsAtOnce) {
    for (const QStringList& arguments : {QStringList{kNextText, "Vektra", "vek"},
                                         QStringList{"Update", kPackageAddress, kNextText, "Vektra", "vek"},
                                         QStringList{kPackageAddress, kNextText, "Vektra", "../../bin/sh"}}) {
        QProcess updater;
        startUpdater(updater, arguments);
        EXPECT_TRUE(updater.waitForFinished(5000)) << arguments.join(' ').toStdString();
        EXPECT_TRUE(updater.readAll().contains("not the launcher's hand-over"))
            << arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(programFolderHolds("old"));
    // None of them is a launcher's hand-over: nothing is started.
    EXPECT_TRUE(AwaitRecord(restartRecord(), 1000).isEmpty());
}

}  // namespace
