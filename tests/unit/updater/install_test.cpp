/*
 * Drives InstallPackage and Install end to end in a temporary folder where InstallSetup lays out a
 * program folder, a package and its manifest. Each result is judged by comparing a Snapshot of the
 * folder with the expected tree. The fixture hooks the progress and file-operation callbacks of
 * the InstallContext. Each test writes old program files, writes a package whose update list names
 * files, installs, and then checks the queue of changed files, the tree, the progress positions
 * and the failure. Parameterised suites cover archives built in different ways and manifests or
 * packages that must be refused. Further tests cover the version check after install, free space,
 * a busy executable and a leftover journal.
 */
#include "Install.h"

#include "InstallSetup.h"
#include "TestPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class InstallTest : public testing::Test {
protected:
    // The short form returns only the failure. The other takes a context the caller has changed,
    // as the manifest and version tests need.
    InstallFailure install() { return install(m_setup.context()).failure; }
    InstallOutcome install(InstallContext context) {
        // This overwrites any progress or fileOperation the context had, so a test that needs its
        // own progress hook calls InstallPackage directly.
        context.progress = [this](int position) { m_progress.append(position); };
        // Each reported operation must carry the next number from zero, so operations come one at
        // a time, in order and without gaps, and m_operations ends as their count.
        context.fileOperation = [this](int operation) { EXPECT_EQ(operation, m_operations++); };
        return InstallPackage(context, m_queue);
    }
    // The whole test folder but the package where the download left it.
    QMap<QString, QByteArray> installed() const {
        QMap<QString, QByteArray> entries = Snapshot(m_dir.path());
        // The match is on the start of the relative path, so any top-level entry whose name begins
        // with download is left out.
        entries.removeIf([](const auto& entry) { return entry.key().startsWith(u"download"); });
        return entries;
    }
    // The same without the install's own folder, which a failed install may leave for the next
    // start to finish with.
    QMap<QString, QByteArray> outsideTemporary() const {
        QMap<QString, QByteArray> entries = installed();
        entries.removeIf([](const auto& entry) { return entry.key().startsWith(u"program/updateTemp"); });
        return entries;
    }
    void writeProgram(const QString& name, const QByteArray& content, unsigned mode = 0644) const {
        // The name is relative to the program folder. The default 0644 is the mode Snapshot shows
        // as "mode 644" for files the package brings.
        WriteFile(m_setup.program() + name, content, mode);
    }
    // The positions of unpacking the queued files, then of putting each in place, then the end.
    static QList<int> positions(int queued) {
        QList<int> expected;
        for (int i = 0; i < queued; ++i) {
            // Integer division runs left to right. For 8 queued files the unpacking positions are
            // 6, 12, 18, 25, 31, 37, 43 and 50.
            expected.append(100 * (i + 1) / queued / 2);
        }
        for (int i = 0; i < queued; ++i) {
            // For 8 queued files these are 50, 56, 62, 68, 75, 81, 87 and 93. With no queued files
            // both loops are empty and only 100 remains.
            expected.append(50 + 50 * i / queued);
        }
        return expected + QList<int>{100};
    }

    QTemporaryDir m_dir;
    // m_setup is built from m_dir's path, and members are initialised in declaration order, so
    // m_dir must stay declared above it.
    InstallSetup m_setup{m_dir.path()};
    // InstallPackage fills this with the entry names of the files it changes, in the order it
    // handles them.
    QStringList m_queue;
    QList<int> m_progress;
    int m_operations = 0;
};

TEST_F(InstallTest, ReplacesChangedFilesAndCleansUp) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"b.dll"_s, "B1");
    writeProgram(u"libOstrel.so"_s, "O1");
    writeProgram(u"keep.dll"_s, "K1");
    writeProgram(u"vek"_s, "old launcher", 0755);
    writeProgram(u"obsolete.txt"_s, "obsolete");
    WriteFile(m_dir.filePath("outside.txt"), "outside");
    // UnixFile is the only item given a mode. The Windows-style items use backslash names and
    // carry their own folder entries.
    const QList<ZipItem> items = {
        WindowsFile("a.dll", "A2"),
        WindowsFile("libOstrel.so", "O2"),
        WindowsFile("b.dll", "B2"),
        WindowsFile("keep.dll", "K1"),
        WindowsFolder("data\\"),
        WindowsFile("data\\c.dll", "C2"),
        WindowsFile("vek", "new launcher"),
        UnixFile("Update", "new updater", 0755),
        WindowsFolder("Common Files\\"),
        WindowsFolder("Common Files\\X\\"),
        WindowsFile("Common Files\\X\\Y.dll", "Y2"),
        WindowsFolder("System32\\"),
        WindowsFile("System32\\k.dll", "S2"),
    };
    // The last argument is the deletion list. It names obsolete.txt inside the program folder and
    // an entry that climbs out to the test folder's outside.txt, which the expected tree shows
    // still in place.
    m_setup.writePackage(items,
                         UpdateLine("a.dll", "A2") + UpdateLine("libOstrel.so", "O2") +
                             UpdateLine("b.dll", "B2") + UpdateLine("keep.dll", "K1") +
                             UpdateLine("data\\c.dll", "C2") + UpdateLine("vek", "new launcher") +
                             UpdateLine("Update", "new updater") +
                             UpdateLine("Common Files\\X\\Y.dll", "Y2") + UpdateLine("System32\\k.dll", "S2"),
                         "obsolete.txt\r\n..\\outside.txt\r\n");

    ASSERT_EQ(install(), InstallFailure::None);

    // keep.dll is absent because its bytes already match. The others come in reverse list order,
    // except libOstrel.so, which comes last though it is listed second.
    EXPECT_EQ(m_queue, (QStringList{u"System32\\k.dll"_s, u"Common Files\\X\\Y.dll"_s, u"Update"_s, u"vek"_s,
                                    u"data\\c.dll"_s, u"b.dll"_s, u"a.dll"_s, u"libOstrel.so"_s}));
    const QMap<QString, QByteArray> expected = {
        {u"outside.txt"_s, "outside mode 644"},
        {u"program"_s, "<folder>"},
        {u"program/a.dll"_s, "A2 mode 644"},
        {u"program/b.dll"_s, "B2 mode 644"},
        {u"program/libOstrel.so"_s, "O2 mode 644"},
        {u"program/keep.dll"_s, "K1 mode 644"},
        {u"program/data"_s, "<folder>"},
        {u"program/data/c.dll"_s, "C2 mode 644"},
        // Executable before, so executable after, though the package says nothing of it.
        {u"program/vek"_s, "new launcher mode 755"},
        {u"program/Update"_s, "new updater mode 755"},
        // Below the common-files folder, its own letter case kept.
        {u"common"_s, "<folder>"},
        {u"common/X"_s, "<folder>"},
        {u"common/X/Y.dll"_s, "Y2 mode 644"},
        {u"system32"_s, "<folder>"},
        {u"system32/System32"_s, "<folder>"},
        {u"system32/System32/k.dll"_s, "S2 mode 644"},
    };
    // installed() keeps updateTemp, so this also proves the install's own folder is gone, along
    // with obsolete.txt.
    EXPECT_EQ(installed(), expected);
    // Eight queued files give eight unpacking positions and eight placing positions, then 100.
    EXPECT_EQ(m_progress, positions(8));
    EXPECT_GT(m_operations, 0);
}

TEST_F(InstallTest, NothingChangedReplacesNothing) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"libOstrel.so"_s, "O1");
    m_setup.writePackage({WindowsFile("a.dll", "A1"), WindowsFile("libOstrel.so", "O1")},
                         UpdateLine("a.dll", "A1") + UpdateLine("libOstrel.so", "O1"));
    // The snapshot before is taken without updateTemp but compared with the whole tree, so the
    // install must leave no updateTemp behind.
    const QMap<QString, QByteArray> before = outsideTemporary();

    ASSERT_EQ(install(), InstallFailure::None);

    EXPECT_TRUE(m_queue.isEmpty());
    EXPECT_EQ(installed(), before);
    // With nothing queued, no file operation happens and progress reports only the final 100.
    EXPECT_EQ(m_operations, 0);
    EXPECT_EQ(m_progress, positions(0));
}

TEST_F(InstallTest, FailureInTheMiddlePutsEverythingBack) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"b.dll"_s, "B1", 0755);
    writeProgram(u"libOstrel.so"_s, "O1");
    // A file where the last entry's folder must go: not even root can make that folder.
    writeProgram(u"blocked"_s, "a file");
    // The list names blocked\x.dll first, yet the queue puts it fifth. By the time it fails, four
    // files are already in place, including ones in newdir and below Common Files that did not
    // exist before.
    m_setup.writePackage(
        {WindowsFile("a.dll", "A2"), WindowsFile("b.dll", "B2"), WindowsFile("libOstrel.so", "O2"),
         WindowsFolder("newdir\\"), WindowsFile("newdir\\n.dll", "N2"), WindowsFolder("Common Files\\"),
         WindowsFolder("Common Files\\X\\"), WindowsFile("Common Files\\X\\Y.dll", "Y2"),
         WindowsFolder("blocked\\"), WindowsFile("blocked\\x.dll", "X2")},
        UpdateLine("blocked\\x.dll", "X2") + UpdateLine("a.dll", "A2") + UpdateLine("newdir\\n.dll", "N2") +
            UpdateLine("Common Files\\X\\Y.dll", "Y2") + UpdateLine("b.dll", "B2") +
            UpdateLine("libOstrel.so", "O2"));
    const QMap<QString, QByteArray> before = outsideTemporary();

    EXPECT_EQ(install(), InstallFailure::Replace);

    EXPECT_EQ(m_queue, (QStringList{u"b.dll"_s, u"Common Files\\X\\Y.dll"_s, u"newdir\\n.dll"_s, u"a.dll"_s,
                                    u"blocked\\x.dll"_s, u"libOstrel.so"_s}));
    EXPECT_EQ(installed(), before) << "nothing of the install is left, its folder neither";
    ASSERT_FALSE(m_progress.isEmpty());
    // A failed install ends with progress set back to 0.
    EXPECT_EQ(m_progress.last(), 0);
}

TEST_F(InstallTest, RunningProgramIsReplacedAndStaysRunnable) {
    // A copy of /bin/sleep is a real executable that can be started from the program folder.
    const QByteArray sleep = ReadFile(u"/bin/sleep"_s);
    writeProgram(u"vek"_s, sleep, 0755);
    QProcess running;
    // It sleeps 600 seconds, long enough to stay running through the install.
    running.start(m_setup.program() + "vek", {u"600"_s});
    ASSERT_TRUE(running.waitForStarted());
    // Busy: the file cannot be written over in place.
    QFile busy(m_setup.program() + "vek");
    // This checks the premise: while the program runs, the file cannot be opened for writing, so
    // success below shows the install copes with a busy file.
    EXPECT_FALSE(busy.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appending bytes keeps a runnable file but gives it different content to replace.
    const QByteArray newer = sleep + "version 2";
    m_setup.writePackage({WindowsFile("vek", newer)}, UpdateLine("vek", newer));

    EXPECT_EQ(install(), InstallFailure::None);

    EXPECT_EQ(ReadFile(m_setup.program() + "vek"), newer);
    // The old executable mode survives, though the package gives none.
    EXPECT_EQ(ModeOf(m_setup.program() + "vek"), 0755u);
    // Replacing the file leaves the running process untouched.
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();
}

TEST_F(InstallTest, PackageChangedAfterItsCheckIsNotWhatGetsInstalled) {
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("a.dll", "A2")}, UpdateLine("a.dll", "A2"));
    // Not the signed bytes, naming the same file with other bytes.
    const QString other = m_dir.filePath("other.zip");
    // In this archive, a.dll and the update list agree on other bytes, so only the check against
    // the manifest can tell the two packages apart.
    ASSERT_TRUE(WriteZip(other, {WindowsFile("a.dll", "not the publisher's"),
                                 WindowsFile("updatelst.htm", UpdateLine("a.dll", "not the publisher's"))}));
    InstallContext context = m_setup.context();
    int swaps = 0;
    // verified runs after the package passes its check. Overwriting the file at that point tests
    // that the install uses what was checked, not what is on disk afterwards.
    context.verified = [&] {
        ++swaps;
        WriteFile(m_setup.package(), ReadFile(other));
    };

    // Install returns only whether it succeeded, unlike InstallPackage, which returns an outcome.
    EXPECT_TRUE(Install(context, m_queue));

    // The hook runs exactly once.
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(ReadFile(m_setup.program() + "a.dll"), "A2");
}

// Packs the folder `content` with Info-ZIP's zip, run in it with `arguments`, into `package`.
void ZipFolder(const QString& content, const QStringList& arguments, const QString& package) {
    // The package's folder may not exist yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(package).path()));
    // Info-ZIP's zip adds to an archive that already exists, so an old package would carry its
    // entries into the new one.
    QFile::remove(package);
    QProcess zip;
    zip.setWorkingDirectory(content);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    // Packing "." from inside content stores names relative to it, such as sub/c.txt.
    zip.start(u"zip"_s, arguments + QStringList{package, u"."_s});
    // waitForFinished fails both when zip cannot start and after 30 seconds. MergedChannels puts
    // zip's messages into readAll for the exit-code check.
    ASSERT_TRUE(zip.waitForFinished(30000))
        << "Info-ZIP's zip is needed: " << zip.errorString().toStdString();
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAll().toStdString();
}

// Each case is one way of building the same archive.
struct SubFolderCase {
    const char* name;
    // Writes the package, whose list is `list`, at `package`; `content` is a folder to pack from.
    std::function<void(const InstallSetup& setup, const QString& content, const QByteArray& list)> pack;
};

// gtest finds this PrintTo next to the type and prints the name. Without it, a failing case would
// be shown as the struct's raw bytes.
void PrintTo(const SubFolderCase& row, std::ostream* out) {
    *out << row.name;
}

// Parameters come through WithParamInterface, so the fixture's helpers and members stay available.
class InstallSubFolders : public InstallTest, public testing::WithParamInterface<SubFolderCase> {};

// The old tree has sub but not sub/deeper, so the install must make deeper itself, whichever
// folder entries the archive carries.
TEST_P(InstallSubFolders, FilesInFoldersTheArchiveDoesNotListAreInstalled) {
    writeProgram(u"top.txt"_s, "T1");
    writeProgram(u"sub/c.txt"_s, "C1");
    const QString content = m_dir.filePath("content");
    WriteFile(content + "/top.txt", "T2");
    WriteFile(content + "/sub/c.txt", "C2");
    WriteFile(content + "/sub/deeper/d.txt", "D2");
    const QByteArray list =
        UpdateLine("top.txt", "T2") + UpdateLine("sub\\c.txt", "C2") + UpdateLine("sub\\deeper\\d.txt", "D2");
    // The update list goes into content too, so the cases built with zip pack it alongside the
    // files.
    WriteFile(content + "/updatelst.htm", list);
    GetParam().pack(m_setup, content, list);
    // Signing must follow packing, because the manifest has to cover the bytes just written.
    m_setup.signPackage();

    ASSERT_EQ(install(), InstallFailure::None);

    EXPECT_EQ(ReadFile(m_setup.program() + "top.txt"), "T2");
    EXPECT_EQ(ReadFile(m_setup.program() + "sub/c.txt"), "C2");
    EXPECT_EQ(ReadFile(m_setup.program() + "sub/deeper/d.txt"), "D2");
    // A successful install leaves no updateTemp behind.
    EXPECT_FALSE(QDir(m_setup.program() + "updateTemp").exists());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, InstallSubFolders,
    testing::Values(
        // Unix folder entries: attributes 0x30, not exactly 0x10.
        SubFolderCase{"InfoZipRecursive",
                      [](const InstallSetup& setup, const QString& content, const QByteArray&) {
                          // -r descends into subfolders and -q keeps zip quiet.
                          ZipFolder(content, {u"-r"_s, u"-q"_s}, setup.package());
                      }},
        SubFolderCase{"InfoZipWithoutFolderEntries",
                      [](const InstallSetup& setup, const QString& content, const QByteArray&) {
                          // -D leaves out folder entries, so sub and sub/deeper appear only as
                          // parts of file names.
                          ZipFolder(content, {u"-r"_s, u"-q"_s, u"-D"_s}, setup.package());
                      }},
        SubFolderCase{"LoneBackslashEntries",
                      [](const InstallSetup& setup, const QString&, const QByteArray& list) {
                          // Empties the package file before WriteZip writes it.
                          WriteFile(setup.package(), {});
                          // Backslash names with no folder entries at all.
                          ASSERT_TRUE(WriteZip(
                              setup.package(),
                              {WindowsFile("top.txt", "T2"), WindowsFile("sub\\c.txt", "C2"),
                               WindowsFile("sub\\deeper\\d.txt", "D2"), WindowsFile("updatelst.htm", list)}));
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// What is wrong with the package or its manifest, and the failure it gives.
struct ManifestCase {
    const char* name;
    // spoil changes the setup's files or the context before the install runs.
    std::function<void(const InstallSetup&, InstallContext&)> spoil;
    InstallFailure failure;
};

void PrintTo(const ManifestCase& row, std::ostream* out) {
    *out << row.name;
}

class InstallManifestTest : public InstallTest, public testing::WithParamInterface<ManifestCase> {};

TEST_P(InstallManifestTest, PackageThatIsNotTheAnnouncedNewerOneChangesNothing) {
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("a.dll", "A2")}, UpdateLine("a.dll", "A2"));
    InstallContext context = m_setup.context();
    GetParam().spoil(m_setup, context);
    // installed() includes updateTemp, so a refused install may not even create it.
    const QMap<QString, QByteArray> before = installed();

    EXPECT_EQ(install(context).failure, GetParam().failure);

    EXPECT_EQ(installed(), before);
    // Refusal comes before any progress or file operation.
    EXPECT_TRUE(m_progress.isEmpty());
    EXPECT_EQ(m_operations, 0);
}

// The cases below offset from this version: two below, or reported as already installed.
constexpr qint32 kAnnounced = InstallSetup::kVersion;

INSTANTIATE_TEST_SUITE_P(
    Manifests, InstallManifestTest,
    testing::Values(
        ManifestCase{"Missing",
                     [](const InstallSetup& setup, InstallContext&) { QFile::remove(setup.manifest()); },
                     InstallFailure::Manifest},
        ManifestCase{"SignedWithAnotherKey",
                     [](const InstallSetup& setup, InstallContext&) {
                         // The manifest is for the same package, signed with a freshly generated
                         // key, so only the key is wrong, and that fails as Manifest.
                         WriteFile(setup.manifest(),
                                   SignedManifestOf(setup.package(), kAnnounced,
                                                    GenerateSigningKeyPair().privateKeyHex));
                     },
                     InstallFailure::Manifest},
        ManifestCase{"OnePackageByteFlipped",
                     [](const InstallSetup& setup, InstallContext&) {
                         // XOR with 0x01 flips the lowest bit of the middle byte. The manifest
                         // still reads, so this fails as Package, not Manifest.
                         QByteArray package = ReadFile(setup.package());
                         package[package.size() / 2] = char(package[package.size() / 2] ^ 0x01);
                         WriteFile(setup.package(), package);
                     },
                     InstallFailure::Package},
        ManifestCase{"PackageCutShort",
                     [](const InstallSetup& setup, InstallContext&) {
                         // Dropping the last byte fails the same way as a changed byte.
                         WriteFile(setup.package(), ReadFile(setup.package()).chopped(1));
                     },
                     InstallFailure::Package},
        // An older genuine package offered as the announced one.
        ManifestCase{"SignedForAnotherVersion",
                     [](const InstallSetup& setup, InstallContext&) { setup.signPackage(kAnnounced - 2); },
                     InstallFailure::Version},
        ManifestCase{"AnnouncedVersionNotAboveTheInstalledOne",
                     [](const InstallSetup&, InstallContext& context) {
                         // The installed version equals the announced one, so the package would
                         // not be newer.
                         context.installedVersion = [] { return std::optional<qint32>(kAnnounced); };
                     },
                     InstallFailure::Version}),
    [](const auto& info) { return info.param.name; });

TEST_F(InstallTest, VersionLibraryStillReportingAnOlderVersionPutsEverythingBack) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"libOstrel.so"_s, "O1");
    // The package changes a file, but its version library reports what the old one did.
    m_setup.writePackage({WindowsFile("a.dll", "A2"), WindowsFile("libOstrel.so", "O1 rebuilt")},
                         UpdateLine("a.dll", "A2") + UpdateLine("libOstrel.so", "O1 rebuilt"));
    InstallContext context = m_setup.context();
    QList<QByteArray> libraries;
    // Records the library's bytes on each call, and always reports one below the announced
    // version.
    context.installedVersion = [&] {
        libraries.append(ReadFile(m_setup.program() + "libOstrel.so"));
        return std::optional<qint32>(kAnnounced - 1);
    };
    const QMap<QString, QByteArray> before = installed();

    // NotReached means every file was placed, but the version never reached the announced one, so
    // everything, libOstrel.so included, is put back.
    EXPECT_EQ(install(context).failure, InstallFailure::NotReached);

    // Read before the install, then once every file was in place.
    EXPECT_EQ(libraries, (QList<QByteArray>{"O1", "O1 rebuilt"}));
    EXPECT_EQ(installed(), before);
}

TEST_F(InstallTest, PackageThatChangesNothingDoesNotPassForTheAnnouncedVersion) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"libOstrel.so"_s, "O1");
    m_setup.writePackage({WindowsFile("a.dll", "A1"), WindowsFile("libOstrel.so", "O1")},
                         UpdateLine("a.dll", "A1") + UpdateLine("libOstrel.so", "O1"));
    InstallContext context = m_setup.context();
    // Reported both before and after, so the empty install never reaches the announced version.
    context.installedVersion = [] { return std::optional<qint32>(kAnnounced - 1); };
    const QMap<QString, QByteArray> before = installed();

    // Were it taken as done, the launcher would find the same announcement above it and hand
    // over again, for ever.
    EXPECT_EQ(install(context).failure, InstallFailure::NotReached);

    EXPECT_EQ(installed(), before);
}

TEST_F(InstallTest, VersionLibraryReportingTheAnnouncedVersionCompletesTheInstall) {
    writeProgram(u"libOstrel.so"_s, "O1");
    m_setup.writePackage({WindowsFile("libOstrel.so", "O2")}, UpdateLine("libOstrel.so", "O2"));
    InstallContext context = m_setup.context();
    context.installedVersion = [&] {
        // Reports kAnnounced - 1 before the install and kAnnounced once libOstrel.so holds O2, so
        // only the check after placing passes.
        return std::optional<qint32>(ReadFile(m_setup.program() + "libOstrel.so") == "O2" ? kAnnounced
                                                                                          : kAnnounced - 1);
    };

    EXPECT_EQ(install(context).failure, InstallFailure::None);

    EXPECT_EQ(ReadFile(m_setup.program() + "libOstrel.so"), "O2");
    EXPECT_FALSE(QDir(m_setup.program() + "updateTemp").exists());
}

TEST_F(InstallTest, TooLittleRoomChangesNothingAndSaysHowMuchIsNeeded) {
    writeProgram(u"a.dll"_s, "A1");
    // 300 * 1024 is 307200 bytes.
    const QByteArray large(300 * 1024, 'b');
    m_setup.writePackage({WindowsFile("a.dll", "A2"), WindowsFile("big.dat", large)},
                         UpdateLine("a.dll", "A2") + UpdateLine("big.dat", large));
    InstallContext context = m_setup.context();
    QStringList asked;
    context.freeSpace = [&](const QString& folder) {
        asked.append(folder);
        // Reports 100 KiB free whatever folder is asked about.
        return std::optional<quint64>(100 * 1024);
    };
    const QMap<QString, QByteArray> before = installed();

    const InstallOutcome outcome = install(context);

    EXPECT_EQ(outcome.failure, InstallFailure::NoSpace);
    // At least 307200 plus the two bytes of "A2", which is 307202, and less than that plus 2 MiB.
    EXPECT_GE(outcome.neededBytes, quint64(large.size() + 2));
    EXPECT_LT(outcome.neededBytes, quint64(large.size()) + (quint64(2) << 20));
    // Free space is asked once, and only of the program folder.
    EXPECT_EQ(asked, QStringList{m_setup.program()});
    EXPECT_EQ(installed(), before);
    EXPECT_EQ(m_operations, 0);
}

TEST_F(InstallTest, UnpacksOnlyWhatItReplaces) {
    writeProgram(u"same.dll"_s, "S1");
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("same.dll", "S1"), WindowsFile("a.dll", "A2"),
                          WindowsFile("unlisted.dll", "U2"), WindowsFolder("empty\\")},
                         UpdateLine("same.dll", "S1") + UpdateLine("a.dll", "A2"));
    InstallContext context = m_setup.context();
    QMap<QString, QByteArray> unpacked;
    // This replaces the fixture's hook. With one queued file, the unpacking position is 100 * 1 /
    // 1 / 2 = 50, the moment to look at what was unpacked.
    context.progress = [&](int position) {
        if (position == 50) {
            unpacked = Snapshot(m_setup.program() + "updateTemp/files");
        }
    };

    // Calling InstallPackage directly skips the fixture's hooks and counters.
    ASSERT_EQ(InstallPackage(context, m_queue).failure, InstallFailure::None);

    // Only a.dll was unpacked: same.dll matches, unlisted.dll is not in the list, and the empty
    // folder is not made.
    EXPECT_EQ(unpacked, (QMap<QString, QByteArray>{{u"a.dll"_s, "A2 mode 644"}}));
    EXPECT_EQ(ReadFile(m_setup.program() + "a.dll"), "A2");
    EXPECT_FALSE(QFile::exists(m_setup.program() + "unlisted.dll"));
}

TEST_F(InstallTest, InstallLeftHalfDoneIsNotBuiltUpon) {
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("a.dll", "A2")}, UpdateLine("a.dll", "A2"));
    // Its journal names backups that are the only copies of old files.
    WriteFile(m_setup.program() + "updateTemp/install.journal", "{}");
    const QMap<QString, QByteArray> before = installed();

    EXPECT_EQ(install(), InstallFailure::Interrupted);

    EXPECT_EQ(installed(), before);
}

}  // namespace
