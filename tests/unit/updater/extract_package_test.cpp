/*
 * Tests ExtractPackage, which unpacks a zip file into a folder and reports progress as it goes.
 * The fixture builds a zip from ZipItem entries inside a temporary folder, extracts it into "out"
 * below that folder, and records each progress value. Snapshot then compares the whole output tree
 * with an expected map of paths to contents and modes. The tests cover how entry names and modes
 * are mapped, replacing existing files and links, stopping on a bad checksum, and refusing bad
 * arguments.
 */
#include "ExtractPackage.h"

#include "TestPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExtractPackageTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    bool extract(const QList<ZipItem>& items) {
        // EXPECT rather than ASSERT, so extraction still runs and returns its own result if
        // writing the zip fails.
        EXPECT_TRUE(WriteZip(path("package.zip"), items));
        return ExtractPackage(path("package.zip"), m_folder,
                              [this](int position) { m_progress.append(position); });
    }

    QTemporaryDir m_dir;
    // Relies on m_dir being declared first. The folder does not exist yet, so extraction has to
    // create it.
    QString m_folder = m_dir.filePath("out");
    QList<int> m_progress;
};

TEST_F(ExtractPackageTest, UnpacksFilesAndFoldersInside) {
    const QList<ZipItem> items = {
        WindowsFolder("docs\\"),
        WindowsFile("docs\\readme.txt", "readme"),
        WindowsFile("top.txt", "top"),
        WindowsFile("..\\climbed.txt", "climbed"),
        WindowsFile("C:\\drive.txt", "drive"),
        WindowsFile("missing\\below.txt", "no folder"),
        UnixFolder("unixdir/"),
        UnixFile("unixdir/below.txt", "no folder either", 0644),
        UnixFile("vek", "program", 0755),
        UnixFile("readonly.txt", "read only", 0444),
        WindowsFile("\xd6\xd0.txt", "gbk"),
        UnixFile("\xc3\xa9.txt", "utf-8", 0600),
        WindowsFile("..", "nothing"),
        WindowsFile("", "nothing"),
    };
    // The expected map shows that parent references and drive letters are stripped from names.
    // Files whose folder has no created entry, the Unix folder entry itself, and the ".." and
    // empty names all produce nothing.
    ASSERT_TRUE(extract(items));

    const QMap<QString, QByteArray> expected = {
        {u"docs"_s, "<folder>"},
        {u"docs/readme.txt"_s, "readme mode 644"},
        {u"top.txt"_s, "top mode 644"},
        {u"climbed.txt"_s, "climbed mode 644"},
        {u"drive.txt"_s, "drive mode 644"},
        {u"vek"_s, "program mode 755"},
        {u"readonly.txt"_s, "read only mode 644"},
        {u"中.txt"_s, "gbk mode 644"},
        {u"é.txt"_s, "utf-8 mode 600"},
    };
    // Windows-flagged entries get mode 644. Unix modes 755 and 600 are kept, but 444 becomes 644.
    // The expected names show how each entry's name bytes are read.
    EXPECT_EQ(Snapshot(m_folder), expected);
    // The entry with a parent reference must not land in the temporary folder above "out".
    EXPECT_FALSE(QFile::exists(path("climbed.txt")));
    QList<int> progress;
    // One callback per entry, skipped ones included, covering only 0 to 50. With 14 items the
    // first value is 100*1/14/2 = 3 and the last is 1400/14/2 = 50.
    for (int i = 0; i < items.size(); ++i) {
        progress.append(100 * (i + 1) / int(items.size()) / 2);
    }
    EXPECT_EQ(m_progress, progress);
}

TEST_F(ExtractPackageTest, ReplacesFilesAndNeverFollowsLinks) {
    WriteFile(path("outside.txt"), "outside");
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    WriteFile(m_folder + "/existing.txt", "old", 0755);
    ASSERT_TRUE(QFile::link(path("outside.txt"), m_folder + "/link.txt"));
    ASSERT_TRUE(QFile::link(path("outside"), m_folder + "/linked"));

    // "link.txt" is a symlink to a file, and "linked" is a symlink to a folder. Entries below
    // "linked" must not be written through it.
    ASSERT_TRUE(
        extract({WindowsFile("existing.txt", "new"), WindowsFile("link.txt", "through the link"),
                 WindowsFolder("linked\\made"), WindowsFile("linked\\x.txt", "through the folder link")}));

    EXPECT_EQ(ReadFile(path("outside.txt")), "outside");
    EXPECT_TRUE(QDir(path("outside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The file link is replaced by a regular file and the old file's 755 mode becomes 644. The
    // folder link stays a link, and nothing is made below it.
    const QMap<QString, QByteArray> expected = {
        {u"existing.txt"_s, "new mode 644"},
        {u"link.txt"_s, "through the link mode 644"},
        {u"linked"_s, "<link>" + QFile::encodeName(path("outside"))},
    };
    EXPECT_EQ(Snapshot(m_folder), expected);
}

TEST_F(ExtractPackageTest, WrongChecksumFails) {
    ZipItem damaged = WindowsFile("b.txt", "damaged");
    damaged.wrongChecksum = true;
    EXPECT_FALSE(extract({WindowsFile("a.txt", "fine"), damaged, WindowsFile("c.txt", "after")}));
    // Extraction stops at the damaged entry, so later entries are never written.
    EXPECT_FALSE(QFile::exists(m_folder + "/c.txt"));
}

TEST_F(ExtractPackageTest, CreatesTheFolderWithItsParents) {
    m_folder = path("deep/er/out");
    ASSERT_TRUE(extract({WindowsFile("a.txt", "a")}));
    EXPECT_EQ(ReadFile(m_folder + "/a.txt"), "a");
}

struct RefusalCase {
    const char* name;
    // "" passes an empty path instead of a path below the folder.
    QString package;  // below the test folder; "" passes an empty path
    QString folder;
};

class ExtractPackageRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ExtractPackageRefusal, Fails) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteZip(dir.filePath("package.zip"), {WindowsFile("a.txt", "a")}));
    WriteFile(dir.filePath("not-a-zip.zip"), QByteArray(100, 'z'));
    WriteFile(dir.filePath("file"), "a file where a folder belongs");
    // A folder named like a zip, so that opening the package fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.zip"));
    const RefusalCase& row = GetParam();
    const QString package = row.package.isEmpty() ? QString() : dir.filePath(row.package);
    const QString folder = row.folder.isEmpty() ? QString() : dir.filePath(row.folder);
    // An empty progress callback. The last case fails because "file" is a regular file, so
    // "file/out" cannot be created.
    EXPECT_FALSE(ExtractPackage(package, folder, {}));
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExtractPackageRefusal,
                         testing::Values(RefusalCase{"EmptyPackagePath", u""_s, u"out"_s},
                                         RefusalCase{"EmptyFolder", u"package.zip"_s, u""_s},
                                         RefusalCase{"MissingPackage", u"missing.zip"_s, u"out"_s},
                                         RefusalCase{"PackageIsAFolder", u"folder.zip"_s, u"out"_s},
                                         RefusalCase{"NotAZip", u"not-a-zip.zip"_s, u"out"_s},
                                         RefusalCase{"FolderCannotBeMade", u"package.zip"_s, u"file/out"_s}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
