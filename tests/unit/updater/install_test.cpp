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
    InstallFailure install() {
        InstallContext context = m_setup.context();
        context.progress = [this](int position) { m_progress.append(position); };
        context.fileOperation = [this](int operation) { EXPECT_EQ(operation, m_operations++); };
        return InstallPackage(context, m_queue);
    }
    // The whole test folder but the temporary one, which an install always removes.
    QMap<QString, QByteArray> outsideTemporary() const {
        QMap<QString, QByteArray> entries = Snapshot(m_dir.path());
        entries.removeIf([](const auto& entry) { return entry.key().startsWith(u"program/updateTemp"); });
        return entries;
    }
    void writeProgram(const QString& name, const QByteArray& content, unsigned mode = 0644) const {
        WriteFile(m_setup.program() + name, content, mode);
    }
    // Extraction's positions for a package of `entries`, then the queue's, then the end.
    static QList<int> positions(int entries, int queued) {
        QList<int> expected;
        for (int i = 0; i < entries; ++i) {
            expected.append(100 * (i + 1) / entries / 2);
        }
        for (int i = 0; i < queued; ++i) {
            expected.append(50 + 50 * i / queued);
        }
        return expected;
    }

    QTemporaryDir m_dir;
    InstallSetup m_setup{m_dir.path()};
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
    m_setup.writePackage(items,
                         UpdateLine("a.dll", "A2") + UpdateLine("libOstrel.so", "O2") +
                             UpdateLine("b.dll", "B2") + UpdateLine("keep.dll", "K1") +
                             UpdateLine("data\\c.dll", "C2") + UpdateLine("vek", "new launcher") +
                             UpdateLine("Update", "new updater") +
                             UpdateLine("Common Files\\X\\Y.dll", "Y2") + UpdateLine("System32\\k.dll", "S2"),
                         "obsolete.txt\r\n..\\outside.txt\r\n");

    ASSERT_EQ(install(), InstallFailure::None);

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
        {u"common"_s, "<folder>"},
        {u"common/x"_s, "<folder>"},
        {u"common/x/y.dll"_s, "Y2 mode 644"},
        {u"system32"_s, "<folder>"},
        {u"system32/System32"_s, "<folder>"},
        {u"system32/System32/k.dll"_s, "S2 mode 644"},
    };
    EXPECT_EQ(Snapshot(m_dir.path()), expected);
    EXPECT_EQ(m_progress, positions(int(items.size()) + 2, 8) + QList<int>{100});
    EXPECT_GT(m_operations, 0);
}

TEST_F(InstallTest, NothingChangedReplacesNothing) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"libOstrel.so"_s, "O1");
    m_setup.writePackage({WindowsFile("a.dll", "A1"), WindowsFile("libOstrel.so", "O1")},
                         UpdateLine("a.dll", "A1") + UpdateLine("libOstrel.so", "O1"));
    const QMap<QString, QByteArray> before = outsideTemporary();

    ASSERT_EQ(install(), InstallFailure::None);

    EXPECT_TRUE(m_queue.isEmpty());
    EXPECT_EQ(Snapshot(m_dir.path()), before);
    EXPECT_EQ(m_operations, 0);
    EXPECT_EQ(m_progress, positions(3, 0) + QList<int>{100});
}

TEST_F(InstallTest, FailureInTheMiddlePutsEverythingBack) {
    writeProgram(u"a.dll"_s, "A1");
    writeProgram(u"b.dll"_s, "B1", 0755);
    writeProgram(u"libOstrel.so"_s, "O1");
    // A file where the last entry's folder must go: not even root can make that folder.
    writeProgram(u"blocked"_s, "a file");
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
    EXPECT_EQ(Snapshot(m_dir.path()), before);
    ASSERT_FALSE(m_progress.isEmpty());
    EXPECT_EQ(m_progress.last(), 0);
    EXPECT_EQ(m_progress.sliced(m_progress.size() - 6, 5), (QList<int>{50, 58, 66, 75, 83}));
}

TEST_F(InstallTest, RunningProgramIsReplacedAndStaysRunnable) {
    const QByteArray sleep = ReadFile(u"/bin/sleep"_s);
    writeProgram(u"vek"_s, sleep, 0755);
    QProcess running;
    running.start(m_setup.program() + "vek", {u"600"_s});
    ASSERT_TRUE(running.waitForStarted());
    // Busy: the file cannot be written over in place.
    QFile busy(m_setup.program() + "vek");
    EXPECT_FALSE(busy.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray newer = sleep + "version 2";
    m_setup.writePackage({WindowsFile("vek", newer)}, UpdateLine("vek", newer));

    EXPECT_EQ(install(), InstallFailure::None);

    EXPECT_EQ(ReadFile(m_setup.program() + "vek"), newer);
    EXPECT_EQ(ModeOf(m_setup.program() + "vek"), 0755u);
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();
}

TEST_F(InstallTest, PackageChangedAfterItsCheckIsNotWhatGetsInstalled) {
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("a.dll", "A2")}, UpdateLine("a.dll", "A2"));
    // Unsigned, naming the same file with other bytes.
    const QString other = m_dir.filePath("other.zip");
    ASSERT_TRUE(WriteZip(other, {WindowsFile("a.dll", "not the publisher's"),
                                 WindowsFile("updatelst.htm", UpdateLine("a.dll", "not the publisher's"))}));
    InstallContext context = m_setup.context();
    int swaps = 0;
    context.verified = [&] {
        ++swaps;
        WriteFile(m_setup.package(), ReadFile(other));
    };

    EXPECT_TRUE(Install(context, m_queue));

    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(ReadFile(m_setup.program() + "a.dll"), "A2");
}

// Packs the folder `content` with Info-ZIP's zip, run in it with `arguments`, into `package`.
void ZipFolder(const QString& content, const QStringList& arguments, const QString& package) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(package).path()));
    QFile::remove(package);
    QProcess zip;
    zip.setWorkingDirectory(content);
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start(u"zip"_s, arguments + QStringList{package, u"."_s});
    ASSERT_TRUE(zip.waitForFinished(30000))
        << "Info-ZIP's zip is needed: " << zip.errorString().toStdString();
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAll().toStdString();
}

struct SubFolderCase {
    const char* name;
    // Writes the package, whose list is `list`, at `package`; `content` is a folder to pack from.
    std::function<void(const InstallSetup& setup, const QString& content, const QByteArray& list)> pack;
};

void PrintTo(const SubFolderCase& row, std::ostream* out) {
    *out << row.name;
}

class InstallSubFolders : public InstallTest, public testing::WithParamInterface<SubFolderCase> {};

TEST_P(InstallSubFolders, FilesInFoldersTheArchiveDoesNotListAreInstalled) {
    writeProgram(u"top.txt"_s, "T1");
    writeProgram(u"sub/c.txt"_s, "C1");
    const QString content = m_dir.filePath("content");
    WriteFile(content + "/top.txt", "T2");
    WriteFile(content + "/sub/c.txt", "C2");
    WriteFile(content + "/sub/deeper/d.txt", "D2");
    const QByteArray list =
        UpdateLine("top.txt", "T2") + UpdateLine("sub\\c.txt", "C2") + UpdateLine("sub\\deeper\\d.txt", "D2");
    WriteFile(content + "/updatelst.htm", list);
    GetParam().pack(m_setup, content, list);
    m_setup.signPackage();

    ASSERT_EQ(install(), InstallFailure::None);

    EXPECT_EQ(ReadFile(m_setup.program() + "top.txt"), "T2");
    EXPECT_EQ(ReadFile(m_setup.program() + "sub/c.txt"), "C2");
    EXPECT_EQ(ReadFile(m_setup.program() + "sub/deeper/d.txt"), "D2");
    EXPECT_FALSE(QDir(m_setup.program() + "updateTemp").exists());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, InstallSubFolders,
    testing::Values(
        // Unix folder entries: attributes 0x30, not exactly 0x10.
        SubFolderCase{"InfoZipRecursive",
                      [](const InstallSetup& setup, const QString& content, const QByteArray&) {
                          ZipFolder(content, {u"-r"_s, u"-q"_s}, setup.package());
                      }},
        SubFolderCase{"InfoZipWithoutFolderEntries",
                      [](const InstallSetup& setup, const QString& content, const QByteArray&) {
                          ZipFolder(content, {u"-r"_s, u"-q"_s, u"-D"_s}, setup.package());
                      }},
        SubFolderCase{"LoneBackslashEntries",
                      [](const InstallSetup& setup, const QString&, const QByteArray& list) {
                          WriteFile(setup.package(), {});
                          ASSERT_TRUE(WriteZip(
                              setup.package(),
                              {WindowsFile("top.txt", "T2"), WindowsFile("sub\\c.txt", "C2"),
                               WindowsFile("sub\\deeper\\d.txt", "D2"), WindowsFile("updatelst.htm", list)}));
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignatureCase {
    const char* name;
    std::function<void(const InstallSetup&)> spoil;
};

class InstallSignatureTest : public InstallTest, public testing::WithParamInterface<SignatureCase> {};

TEST_P(InstallSignatureTest, UnsignedPackageChangesNothing) {
    writeProgram(u"a.dll"_s, "A1");
    m_setup.writePackage({WindowsFile("a.dll", "A2")}, UpdateLine("a.dll", "A2"));
    GetParam().spoil(m_setup);
    const QMap<QString, QByteArray> before = outsideTemporary();

    EXPECT_EQ(install(), InstallFailure::Signature);

    EXPECT_EQ(Snapshot(m_dir.path()), before);
    EXPECT_TRUE(m_progress.isEmpty());
    EXPECT_EQ(m_operations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, InstallSignatureTest,
    testing::Values(SignatureCase{"Missing",
                                  [](const InstallSetup& setup) { QFile::remove(setup.signature()); }},
                    SignatureCase{"AnotherKey",
                                  [](const InstallSetup& setup) {
                                      WriteFile(
                                          setup.signature(),
                                          SignFile(setup.package(), GenerateSigningKeyPair().privateKeyHex));
                                  }},
                    SignatureCase{"OnePackageByteFlipped",
                                  [](const InstallSetup& setup) {
                                      QByteArray package = ReadFile(setup.package());
                                      package[package.size() / 2] = char(package[package.size() / 2] ^ 0x01);
                                      WriteFile(setup.package(), package);
                                  }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
