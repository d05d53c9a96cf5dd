/*
 * Builds small zip packages with the TestPackage helpers, unpacks them through PackageArchive and
 * compares the resulting folder tree, via Snapshot, with the names, contents and modes an install
 * should leave. The fixture writes the zip into a temporary folder, reads its bytes back and keeps
 * a PackageArchive over them, so later checks can call files(), read(), contains() and
 * unpackedSize() on the same archive; open() has to succeed before unpack() is tried.
 * Parameterised suites cover folders made for files, names with control bytes that must refuse the
 * whole package, and arguments or bytes for which opening or unpacking must fail.
 */
#include "PackageArchive.h"

#include "TestPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every file of a package unpacked, as an install unpacks the ones it puts in place.
class ExtractPackageTest : public testing::Test {
protected:
    // Every path the fixture touches, the zip included, lies under the temporary folder, which
    // goes away with the fixture.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    // Returns true only when open() and unpack() both succeed, and unpack() runs only if open()
    // did. Every name files() lists is unpacked into m_folder, and each progress call appends its
    // value to m_unpacked. A second call rewrites package.zip and replaces the archive, while
    // m_unpacked keeps growing.
    bool extract(const QList<ZipItem>& items) {
        EXPECT_TRUE(WriteZip(path("package.zip"), items));
        m_bytes = ReadFile(path("package.zip"));
        m_archive = std::make_unique<PackageArchive>(m_bytes);
        return m_archive->open() && m_archive->unpack(m_archive->files(), m_folder,
                                                      [this](qsizetype done) { m_unpacked.append(done); });
    }

    QTemporaryDir m_dir;
    // Not created here: unpack() is expected to make it, parents included, and the read-only test
    // relies on it staying absent.
    QString m_folder = m_dir.filePath("out");
    QByteArray m_bytes;
    std::unique_ptr<PackageArchive> m_archive;
    // Progress values in the order unpack() reported them.
    QList<qsizetype> m_unpacked;
};

TEST_F(ExtractPackageTest, UnpacksFilesAndFoldersInside) {
    // Mixes Windows and Unix entries whose names climb, carry a drive, lack a folder entry or are
    // not ASCII; the last two entries name nothing a file can be made of.
    const QList<ZipItem> items = {
        WindowsFolder("docs\\"),
        WindowsFile("docs\\readme.txt", "readme"),
        WindowsFile("top.txt", "top"),
        WindowsFile("..\\climbed.txt", "climbed"),
        WindowsFile("C:\\drive.txt", "drive"),
        WindowsFile("missing\\below.txt", "no folder entry"),
        UnixFolder("unixdir/"),
        UnixFile("unixdir/below.txt", "below a Unix folder entry", 0644),
        UnixFile("vek", "program", 0755),
        UnixFile("readonly.txt", "read only", 0444),
        WindowsFile("\xd6\xd0.txt", "gbk"),
        UnixFile("\xc3\xa9.txt", "utf-8", 0600),
        WindowsFile("..", "nothing"),
        WindowsFile("", "nothing"),
    };
    ASSERT_TRUE(extract(items));

    // Snapshot maps each relative path to contents plus mode, or to a folder marker. Climbs and
    // drive prefixes are dropped, so climbed.txt and drive.txt land at the top; folders are made
    // for missing and unixdir; Windows files and the 0444 file come out as 644, while the Unix
    // modes 0755 and 0600 are kept; both non-ASCII names come out under the names shown.
    const QMap<QString, QByteArray> expected = {
        {u"docs"_s, "<folder>"},
        {u"docs/readme.txt"_s, "readme mode 644"},
        {u"top.txt"_s, "top mode 644"},
        {u"climbed.txt"_s, "climbed mode 644"},
        {u"drive.txt"_s, "drive mode 644"},
        {u"missing"_s, "<folder>"},
        {u"missing/below.txt"_s, "no folder entry mode 644"},
        {u"unixdir"_s, "<folder>"},
        {u"unixdir/below.txt"_s, "below a Unix folder entry mode 644"},
        {u"vek"_s, "program mode 755"},
        {u"readonly.txt"_s, "read only mode 644"},
        {u"中.txt"_s, "gbk mode 644"},
        {u"é.txt"_s, "utf-8 mode 600"},
    };
    EXPECT_EQ(Snapshot(m_folder), expected);
    // The climbing name must not reach the test folder, one level above out.
    EXPECT_FALSE(QFile::exists(path("climbed.txt")));
    // Ten files were written and the callback got a running count from 1 to 10; folders and the
    // two empty names add nothing.
    EXPECT_EQ(m_unpacked, (QList<qsizetype>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // 6 is the length of "readme".
    EXPECT_EQ(m_archive->unpackedSize(u"docs/readme.txt"_s), 6u);
    EXPECT_FALSE(m_archive->contains(u"docs"_s)) << "a folder is no file to unpack";
}

// Two entries normalise to a.txt, the first one and sub\..\a.txt; only the last survives and takes
// the name's place after b.txt, while .\a.txt stays a separate name ./a.txt. Both write the same
// file, and the content of the last entry, "last", is what remains.
TEST_F(ExtractPackageTest, TheLastEntryOfANameIsTheFile) {
    ASSERT_TRUE(extract({WindowsFile("a.txt", "first"), WindowsFile("b.txt", "b"),
                         WindowsFile(".\\a.txt", "x"), WindowsFile("sub\\..\\a.txt", "last")}));
    EXPECT_EQ(m_archive->files(), (QStringList{u"b.txt"_s, u"./a.txt"_s, u"a.txt"_s}));
    EXPECT_EQ(ReadFile(m_folder + "/a.txt"), "last");
    // A limit of 4 equals the size of "last", so the read succeeds.
    EXPECT_EQ(m_archive->read(u"a.txt"_s, 4), "last");
}

TEST_F(ExtractPackageTest, ReadsOneFileIntoMemoryWithinItsLimit) {
    ZipItem damaged = WindowsFile("damaged.txt", "damaged");
    damaged.wrongChecksum = true;
    // The zip is written directly rather than through extract(), so nothing gets unpacked.
    EXPECT_TRUE(WriteZip(path("package.zip"), {WindowsFile("list.htm", QByteArray(100, 'l')), damaged}));
    const QByteArray bytes = ReadFile(path("package.zip"));
    PackageArchive archive(bytes);
    ASSERT_TRUE(archive.open());
    EXPECT_EQ(archive.read(u"list.htm"_s, 100), QByteArray(100, 'l'));
    // The limit is inclusive: 100 bytes pass at a limit of 100 and fail at 99.
    EXPECT_EQ(archive.read(u"list.htm"_s, 99), std::nullopt);
    EXPECT_EQ(archive.read(u"missing.htm"_s, 100), std::nullopt);
    // A checksum mismatch yields nothing rather than the damaged bytes.
    EXPECT_EQ(archive.read(u"damaged.txt"_s, 100), std::nullopt);
    // Nothing is written while reading.
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

// Before unpacking, out holds a runnable file, a link to a file outside and a link to a folder
// outside.
TEST_F(ExtractPackageTest, ReplacesFilesAndNeverFollowsLinks) {
    WriteFile(path("outside.txt"), "outside");
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    WriteFile(m_folder + "/existing.txt", "old", 0755);
    ASSERT_TRUE(QFile::link(path("outside.txt"), m_folder + "/link.txt"));
    ASSERT_TRUE(QFile::link(path("outside"), m_folder + "/linked"));

    // Both names become regular files written by the unpack: the 0755 file comes out as 644 and
    // link.txt stops being a link, while outside.txt keeps its content.
    ASSERT_TRUE(extract({WindowsFile("existing.txt", "new"), WindowsFile("link.txt", "through the link")}));
    // A file below a link to a folder outside is not written, and the unpacking fails.
    EXPECT_FALSE(extract({WindowsFile("linked\\x.txt", "through the folder link")}));

    EXPECT_EQ(ReadFile(path("outside.txt")), "outside");
    EXPECT_TRUE(QDir(path("outside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The folder link itself is left as it was; Snapshot records it by its target.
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
    // Entries are unpacked in order and the bad checksum stops the run, so c.txt, which comes
    // after it, is never written.
    EXPECT_FALSE(extract({WindowsFile("a.txt", "fine"), damaged, WindowsFile("c.txt", "after")}));
    EXPECT_FALSE(QFile::exists(m_folder + "/c.txt"));
}

TEST_F(ExtractPackageTest, CreatesTheFolderWithItsParents) {
    // Neither level above out exists yet.
    m_folder = path("deep/er/out");
    ASSERT_TRUE(extract({WindowsFile("a.txt", "a")}));
    EXPECT_EQ(ReadFile(m_folder + "/a.txt"), "a");
}

// One row: the package's entries and the Snapshot the unpack must leave.
struct FolderCase {
    const char* name;
    QList<ZipItem> items;
    QMap<QString, QByteArray> expected;
};

// Names the row in test output instead of printing its contents.
void PrintTo(const FolderCase& row, std::ostream* out) {
    *out << row.name;
}

class ExtractPackageFolders : public ExtractPackageTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(ExtractPackageFolders, EveryFileGetsItsFolders) {
    ASSERT_TRUE(extract(GetParam().items));
    EXPECT_EQ(Snapshot(m_folder), GetParam().expected);
}

// Rows cover a folder implied only by a file's name, a deep Unix path, bare folder entries that
// leave out empty, and a folder entry that comes after its file.
INSTANTIATE_TEST_SUITE_P(
    Entries, ExtractPackageFolders,
    testing::Values(
        FolderCase{"LoneBackslashEntry",
                   {WindowsFile("sub\\c.txt", "c")},
                   {{u"sub"_s, "<folder>"}, {u"sub/c.txt"_s, "c mode 644"}}},
        FolderCase{"LoneDeepUnixEntry",
                   {UnixFile("a/b/c.txt", "c", 0644)},
                   {{u"a"_s, "<folder>"}, {u"a/b"_s, "<folder>"}, {u"a/b/c.txt"_s, "c mode 644"}}},
        // Folder and archive: a Windows packer's folder with its archive bit still set. A folder
        // with no file of its own is nothing to install.
        FolderCase{"WindowsFolderWithArchiveBit", {{"kept\\", {}, 0, 0x30}}, {}},
        FolderCase{
            "NameEndingInASeparatorIsAFolder", {WindowsFile("empty\\", {}), UnixFile("unix/", {}, 0644)}, {}},
        FolderCase{"FolderEntryAfterItsFile",
                   {WindowsFile("late\\x.txt", "x"), WindowsFolder("late\\")},
                   {{u"late"_s, "<folder>"}, {u"late/x.txt"_s, "x mode 644"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that must refuse the whole package, held as bytes so that NULs stay in it.
struct ControlCase {
    const char* name;
    QByteArray stored;
};

void PrintTo(const ControlCase& row, std::ostream* out) {
    *out << row.name;
}

class ExtractPackageControlNames : public ExtractPackageTest,
                                   public testing::WithParamInterface<ControlCase> {};

TEST_P(ExtractPackageControlNames, RefuseThePackageAndWriteNothingOutside) {
    // Deep enough that two climbs stay inside the test's own folder.
    m_folder = path("a/b/out");
    // The whole test folder is recorded first, so any write outside a/b shows up as a difference.
    const QMap<QString, QByteArray> before = Snapshot(m_dir.path());
    // The refused name fails the unpack and stops it before after.txt.
    EXPECT_FALSE(extract({WindowsFile(GetParam().stored, "escaped"), WindowsFile("after.txt", "after")}));
    QMap<QString, QByteArray> after = Snapshot(m_dir.path());
    // extract() itself writes the zip, and a and a/b are where out lives, so these are dropped
    // before comparing.
    after.remove(u"package.zip"_s);
    after.removeIf([](const auto& entry) { return entry.key() == u"a" || entry.key().startsWith(u"a/b"); });
    EXPECT_EQ(after, before);
    // Two climbs from a/b/out reach a, so a/x is where an escape would land.
    EXPECT_FALSE(QFile::exists(path("a/x")));
    EXPECT_FALSE(QFile::exists(m_folder + "/after.txt"));
}

// The explicit lengths keep the NUL bytes, which would otherwise end each literal.
INSTANTIATE_TEST_SUITE_P(Names, ExtractPackageControlNames,
                         testing::Values(ControlCase{"NulAfterEachClimb", QByteArray("..\0/..\0/x", 10)},
                                         ControlCase{"NulAfterOneClimb", QByteArray("sub/..\0/..\0/x", 14)},
                                         ControlCase{"NulInAName", QByteArray("x\0.txt", 6)},
                                         ControlCase{"LineFeed", "a\nb.txt"},
                                         ControlCase{"Delete", "a\x7f.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Arguments or bytes for which open() or unpack() must fail.
struct RefusalCase {
    const char* name;
    QByteArray package;
    QString folder;  // below the test folder; "" passes an empty path
};

class ExtractPackageRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ExtractPackageRefusal, Fails) {
    QTemporaryDir dir;
    // A regular file where the FolderCannotBeMade row asks for a folder.
    WriteFile(dir.filePath("file"), "a file where a folder belongs");
    const RefusalCase& row = GetParam();
    // An empty row folder becomes a null path, not the test folder.
    const QString folder = row.folder.isEmpty() ? QString() : dir.filePath(row.folder);
    PackageArchive archive(row.package);
    // An empty progress callback is passed.
    EXPECT_FALSE(archive.open() && archive.unpack(archive.files(), folder, {}));
}

// Bytes of a one-file zip; its temporary folder is removed on return, and only the bytes are kept.
QByteArray SmallZip() {
    QTemporaryDir dir;
    EXPECT_TRUE(WriteZip(dir.filePath("package.zip"), {WindowsFile("a.txt", "a")}));
    return ReadFile(dir.filePath("package.zip"));
}

// CutShort drops the last 10 bytes of a valid zip; FolderCannotBeMade puts out below a regular
// file.
INSTANTIATE_TEST_SUITE_P(Arguments, ExtractPackageRefusal,
                         testing::Values(RefusalCase{"EmptyFolder", SmallZip(), u""_s},
                                         RefusalCase{"NoBytes", {}, u"out"_s},
                                         RefusalCase{"NotAZip", QByteArray(100, 'z'), u"out"_s},
                                         RefusalCase{"CutShort", SmallZip().chopped(10), u"out"_s},
                                         RefusalCase{"FolderCannotBeMade", SmallZip(), u"file/out"_s}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
