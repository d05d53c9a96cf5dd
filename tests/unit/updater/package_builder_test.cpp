/*
 * Builds update packages from an old and a new folder with BuildPackage, then checks the zip, the
 * two list files inside it, the counts reported and the signed manifest written beside the
 * package. Each test writes files into the fixture's old and new folders, starts from request(),
 * changes it as a row says, and reads the package back with ReadPackage in the same code page. A
 * refusal is checked by its status and by what is left on disk: no package, no manifest and no
 * .part file. LintPackage is checked on its own, against a folder the package was made against.
 */
#include "PackageBuilder.h"
#include "PackageManifest.h"
#include "PackageSignature.h"
#include "Signing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace Qt::Literals::StringLiterals;

// The code page passed to BuildPackage, ReadPackage and LintPackage alike, so names are encoded
// and read back the same way.
constexpr int kGbk = 936;
constexpr QFileDevice::Permissions kPlain =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kRunnable =
    kPlain | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
// A Unix regular-file mode in the high 16 bits of the zip external attributes, which is where
// entries from a Unix host keep it.
constexpr quint32 kUnixPlain = 0100644u << 16;
constexpr quint32 kUnixRunnable = 0100755u << 16;
// The MS-DOS directory attribute, expected on folder entries.
constexpr quint32 kMsDosDirectory = 0x10;

// One pair for the whole test program, made on first use and shared by every test.
const SigningKeyPair& keys() {
    static const SigningKeyPair pair = GenerateSigningKeyPair();
    return pair;
}

QByteArray md5(const QByteArray& bytes) {
    // Lower-case hex of 32 digits, the form the lists are expected to hold.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// An ASSERT inside a void helper only returns from the helper; the calling test goes on and then
// fails on a later check.
void writeFile(const QString& folder, const QString& relative, const QByteArray& bytes,
               QFileDevice::Permissions permissions = kPlain) {
    const QString path = folder + u'/' + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

struct Entry {
    QString name;
    int host;
    quint32 attributes;
    QByteArray bytes;

    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out) {
    *out << qPrintable(entry.name) << " host " << entry.host << " attributes 0x" << std::hex
         << entry.attributes << std::dec << " bytes " << entry.bytes.toStdString();
}

// A package that cannot be read gives an empty list, so the comparison fails instead of crashing.
QList<Entry> entriesOf(const QString& package) {
    QList<Entry> entries;
    for (const PackageEntry& entry : ReadPackage(package, kGbk).value_or(QList<PackageEntry>())) {
        entries.append({entry.name, entry.host, entry.externalAttributes, entry.bytes});
    }
    return entries;
}

class PackageBuilderTest : public testing::Test {
protected:
    // deleteMissing is on, so files found only in the old folder are named in the delete list.
    PackageRequest request() const {
        PackageRequest request;
        request.oldFolder = m_old;
        request.newFolder = m_new;
        request.packagePath = m_package;
        request.privateKeyHex = keys().privateKeyHex;
        request.deleteMissing = true;
        request.codePage = kGbk;
        // Matches the version in the package's file name and the one signedAsTheVersion expects.
        request.version = 30001004;
        return request;
    }

    // The manifest beside the package is the publisher's, names this version and describes the
    // package's very bytes.
    testing::AssertionResult signedAsTheVersion() const {
        QFile manifest(m_manifest);
        QFile package(m_package);
        if (!manifest.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly)) {
            return testing::AssertionFailure() << "no package or manifest";
        }
        const std::optional<PackageManifest> read =
            ReadSignedManifest(manifest.readAll(), keys().publicKeyHex);
        // Needs both a valid signature under the public key and a size and digest that match the
        // package's bytes.
        if (!read || read->version != 30001004 || !MatchesManifest(package.readAll(), *read)) {
            return testing::AssertionFailure() << "not signed as version 30001004 of these bytes";
        }
        return testing::AssertionSuccess();
    }

    QTemporaryDir m_dir;
    const QString m_old = m_dir.filePath(u"old"_s);
    const QString m_new = m_dir.filePath(u"new"_s);
    const QString m_package = m_dir.filePath(u"vek-30001004.zip"_s);
    const QString m_manifest = m_package + u".manifest"_s;
};

// Of the five new files, libOstrel.so, bar.png and the non-ASCII file differ or are new and get
// packed; vek and Update are unchanged, so they are listed but not packed; readme.txt exists only
// in old and is deleted.
TEST_F(PackageBuilderTest, PacksWhatChangedListsEverythingAndSigns) {
    writeFile(m_old, u"vek"_s, "launcher", kRunnable);
    writeFile(m_old, u"Update"_s, "updater", kRunnable);
    writeFile(m_old, u"libOstrel.so"_s, "30001003", kRunnable);
    writeFile(m_old, u"skin/updater/bar.png"_s, "old bar");
    writeFile(m_old, u"readme.txt"_s, "gone");
    writeFile(m_new, u"vek"_s, "launcher", kRunnable);
    writeFile(m_new, u"Update"_s, "updater", kRunnable);
    writeFile(m_new, u"libOstrel.so"_s, "30001004", kRunnable);
    writeFile(m_new, u"skin/updater/bar.png"_s, "new bar");
    writeFile(m_new, u"资料/说明.txt"_s, "新");

    const PackageResult result = BuildPackage(request());

    ASSERT_EQ(result.status, PackageStatus::Built) << qPrintable(result.reason);
    EXPECT_EQ(result.packedFiles, 3);
    EXPECT_EQ(result.listedFiles, 5);
    EXPECT_EQ(result.deletedFiles, 1);
    // Every listed file, unchanged ones too, in the players' code page with CRLF.
    const QByteArray updateList = "Update," + md5("updater") + "\r\n" +         //
                                  "libOstrel.so," + md5("30001004") + "\r\n" +  //
                                  "skin\\updater\\bar.png," + md5("new bar") + "\r\n" + "vek," +
                                  md5("launcher") + "\r\n" +  //
                                  "\xd7\xca\xc1\xcf\\\xcb\xb5\xc3\xf7.txt," + md5("新") + "\r\n";
    // Folder entries come first, from the MS-DOS host and with no bytes, then the packed files
    // from the Unix host with their modes kept, then the two lists as plain files.
    const QList<Entry> expected = {
        {u"skin\\"_s, 0, kMsDosDirectory, {}},
        {u"skin\\updater\\"_s, 0, kMsDosDirectory, {}},
        {u"资料\\"_s, 0, kMsDosDirectory, {}},
        {u"libOstrel.so"_s, 3, kUnixRunnable, "30001004"},
        {u"skin\\updater\\bar.png"_s, 3, kUnixPlain, "new bar"},
        {u"资料\\说明.txt"_s, 3, kUnixPlain, "新"},
        {u"updatelst.htm"_s, 3, kUnixPlain, updateList},
        {u"deletelst.htm"_s, 3, kUnixPlain, "readme.txt\r\n"},
    };
    EXPECT_EQ(entriesOf(m_package), expected);
    EXPECT_TRUE(signedAsTheVersion());
    // No temporary .part file may be left beside the finished package.
    EXPECT_FALSE(QFile::exists(m_package + u".part"_s));
}

TEST_F(PackageBuilderTest, WithoutAnOldFolderPacksEveryFile) {
    writeFile(m_new, u"vek"_s, "launcher", kRunnable);
    writeFile(m_new, u"libOstrel.so"_s, "30001004", kRunnable);
    PackageRequest everything = request();
    // With no old folder every file is packed, and with deleteMissing off the package holds no
    // delete list.
    everything.oldFolder.clear();
    everything.deleteMissing = false;

    const PackageResult result = BuildPackage(everything);

    ASSERT_EQ(result.status, PackageStatus::Built) << qPrintable(result.reason);
    const QList<Entry> expected = {
        {u"libOstrel.so"_s, 3, kUnixRunnable, "30001004"},
        {u"vek"_s, 3, kUnixRunnable, "launcher"},
        {u"updatelst.htm"_s, 3, kUnixPlain,
         "libOstrel.so," + md5("30001004") + "\r\nvek," + md5("launcher") + "\r\n"},
    };
    EXPECT_EQ(entriesOf(m_package), expected);
    EXPECT_TRUE(signedAsTheVersion());
}

struct LintCase {
    const char* name;
    QStringList newNames;  // each file holds its own name
    QStringList oldNames;  // named in the delete list when the new folder lacks them
    PackageStatus status;
};

void PrintTo(const LintCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageLint : public PackageBuilderTest, public testing::WithParamInterface<LintCase> {};

// Every file holds only its own name, so the names alone decide the status.
TEST_P(PackageLint, RefusesWhatTheUpdaterWouldMisread) {
    QDir().mkpath(m_old);
    QDir().mkpath(m_new);
    for (const QString& name : GetParam().oldNames) {
        writeFile(m_old, name, name.toUtf8());
    }
    for (const QString& name : GetParam().newNames) {
        writeFile(m_new, name, name.toUtf8());
    }
    // An earlier run's package must not outlive a refusal.
    writeFile(m_dir.path(), QFileInfo(m_package).fileName(), "stale");
    writeFile(m_dir.path(), QFileInfo(m_manifest).fileName(), "stale");

    const PackageResult result = BuildPackage(request());

    EXPECT_EQ(result.status, GetParam().status) << qPrintable(result.reason);
    const bool built = GetParam().status == PackageStatus::Built;
    EXPECT_EQ(QFile::exists(m_package), built);
    EXPECT_EQ(QFile::exists(m_manifest), built);
    EXPECT_FALSE(QFile::exists(m_package + u".part"_s));
    // A reason is given exactly when the build is refused, and it fits on one line.
    EXPECT_EQ(result.reason.isEmpty(), built);
    EXPECT_FALSE(result.reason.contains(u'\n'));
}

// A list line holds the name, a comma, 32 digits and one line-end byte as the updater reads it.
const LintCase kLintCases[] = {
    {"NameOf93Bytes", {QString(93, u'a')}, {}, PackageStatus::Built},
    {"NameOf94Bytes", {QString(94, u'a')}, {}, PackageStatus::LineTooLong},
    // Counted in the code page: 141 bytes in UTF-8, 93 in GBK.
    {"GbkNameOf93Bytes", {QString(46, u'中') + u'a'}, {}, PackageStatus::Built},
    {"GbkNameOf94Bytes", {QString(47, u'中')}, {}, PackageStatus::LineTooLong},
    {"DeletedNameOf126Bytes", {u"vek"_s}, {QString(126, u'd')}, PackageStatus::Built},
    {"DeletedNameOf127Bytes", {u"vek"_s}, {QString(127, u'd')}, PackageStatus::LineTooLong},
    {"CommaInName", {u"a,b.txt"_s}, {}, PackageStatus::NameWithComma},
    {"CommaInDeletedName", {u"vek"_s}, {u"a,b.txt"_s}, PackageStatus::Built},
    // One file name here, a path of three parts on the wire.
    {"NameClimbsUp", {u"..\\escape.txt"_s}, {}, PackageStatus::NameClimbsUp},
    {"NameClimbsUpInside", {u"skin\\..\\..\\escape.txt"_s}, {}, PackageStatus::NameClimbsUp},
    {"DeletedNameClimbsUp", {u"vek"_s}, {u"..\\vek"_s}, PackageStatus::NameClimbsUp},
    {"DotsThatDoNotClimb", {u"a..b"_s, u"..."_s, u"sub/...x"_s}, {}, PackageStatus::Built},
    {"LeadingBackslash", {u"\\autoexec.bat"_s}, {}, PackageStatus::NameAbsolute},
    {"Drive", {u"c:autoexec.bat"_s}, {}, PackageStatus::NameAbsolute},
    {"DeletedNameWithDrive", {u"vek"_s}, {u"c:autoexec.bat"_s}, PackageStatus::NameAbsolute},
    {"UpdateListInNewFolder", {u"UpdateLst.htm"_s}, {}, PackageStatus::ReservedName},
    {"DeleteListInNewFolder", {u"deletelst.htm"_s}, {}, PackageStatus::ReservedName},
    {"ListNameBelowTopLevel", {u"docs/updatelst.htm"_s}, {}, PackageStatus::Built},
    {"NameOutsideGbk", {u"😀.txt"_s}, {}, PackageStatus::NameOutsideCodePage},
    {"DeletedNameOutsideGbk", {u"vek"_s}, {u"ب.txt"_s}, PackageStatus::NameOutsideCodePage},
    {"EmptyNewFolder", {}, {u"vek"_s}, PackageStatus::FolderUnreadable},
};

// Worked limits: a 93-byte name plus comma, 32 digits and line end makes 127 bytes and builds,
// while 94 makes 128 and is refused. A delete line is name plus line end, so 126 + 1 passes and
// 127 + 1 does not. In the code page, 46 two-byte characters plus "a" give 93 bytes and 47 give
// 94. A comma only matters in the update list, reserved list names are refused only at the top
// level and whatever their case, and an empty new folder counts as unreadable.
INSTANTIATE_TEST_SUITE_P(Lists, PackageLint, testing::ValuesIn(kLintCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RequestCase {
    const char* name;
    // Applied to an otherwise valid request to break one field.
    std::function<void(PackageRequest&)> change;
    PackageStatus status;
};

void PrintTo(const RequestCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageRequestRefusal : public PackageBuilderTest, public testing::WithParamInterface<RequestCase> {};

// Old and new differ in vek, so the request would build if the row left it alone.
TEST_P(PackageRequestRefusal, LeavesNothing) {
    writeFile(m_old, u"vek"_s, "launcher");
    writeFile(m_new, u"vek"_s, "launcher 2");
    PackageRequest refused = request();
    GetParam().change(refused);

    EXPECT_EQ(BuildPackage(refused).status, GetParam().status);
    EXPECT_FALSE(QFile::exists(m_package));
    EXPECT_FALSE(QFile::exists(m_manifest));
}

// The private key is a 64-digit hex seed, so 63 digits or a non-hex first digit fail at signing,
// and so does a negative version.
INSTANTIATE_TEST_SUITE_P(
    Requests, PackageRequestRefusal,
    testing::Values(RequestCase{"MissingNewFolder", [](PackageRequest& r) { r.newFolder += u"-missing"_s; },
                                PackageStatus::FolderUnreadable},
                    RequestCase{"MissingOldFolder", [](PackageRequest& r) { r.oldFolder += u"-missing"_s; },
                                PackageStatus::FolderUnreadable},
                    RequestCase{"SeedOf63Digits", [](PackageRequest& r) { r.privateKeyHex.chop(1); },
                                PackageStatus::SigningFailed},
                    RequestCase{"SeedWithNonHexDigit", [](PackageRequest& r) { r.privateKeyHex[0] = 'x'; },
                                PackageStatus::SigningFailed},
                    RequestCase{"NegativeVersion", [](PackageRequest& r) { r.version = -1; },
                                PackageStatus::SigningFailed}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingEntryCase {
    const char* name;
    bool withOldFolder;
    std::optional<QByteArray> oldVek;  // nullopt: the old folder lacks it
    PackageStatus status;
};

void PrintTo(const MissingEntryCase& row, std::ostream* out) {
    *out << row.name;
}

class PackageEntryMissing : public PackageBuilderTest,
                            public testing::WithParamInterface<MissingEntryCase> {};

// The package holds only libOstrel.so; "vek" is listed as unchanged from the folder it was made against.
TEST_P(PackageEntryMissing, ListedFilesArePackedOrUnchanged) {
    // The first build uses the fixture's old folder, so only libOstrel.so differs and gets packed.
    writeFile(m_old, u"vek"_s, "launcher");
    writeFile(m_old, u"libOstrel.so"_s, "30001003");
    writeFile(m_new, u"vek"_s, "launcher");
    writeFile(m_new, u"libOstrel.so"_s, "30001004");
    ASSERT_EQ(BuildPackage(request()).status, PackageStatus::Built);
    // The folder LintPackage compares the package with: its libOstrel.so is the old one, and vek
    // is written only when a row gives it.
    const QString against = m_dir.filePath(u"against"_s);
    writeFile(against, u"libOstrel.so"_s, "30001003");
    if (GetParam().oldVek) {
        writeFile(against, u"vek"_s, *GetParam().oldVek);
    }

    // A listed file that was not packed counts as present only when the folder holds it with the
    // listed digest; no folder, other bytes or a missing file all give EntryMissing.
    const PackageResult lint = LintPackage(m_package, GetParam().withOldFolder ? against : QString(), kGbk);

    EXPECT_EQ(lint.status, GetParam().status) << qPrintable(lint.reason);
}

INSTANTIATE_TEST_SUITE_P(
    OldFolders, PackageEntryMissing,
    testing::Values(MissingEntryCase{"TheOneItWasMadeAgainst", true, "launcher"_ba, PackageStatus::Built},
                    MissingEntryCase{"None", false, std::nullopt, PackageStatus::EntryMissing},
                    MissingEntryCase{"AnotherVersion", true, "launcher 2"_ba, PackageStatus::EntryMissing},
                    MissingEntryCase{"LackingTheFile", true, std::nullopt, PackageStatus::EntryMissing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPackage, NoZipIsNoPackage) {
    QTemporaryDir dir;
    // The file starts with the zip signature letters but is no zip.
    writeFile(dir.path(), u"p.zip"_s, "PK but not a zip");
    EXPECT_FALSE(ReadPackage(dir.filePath(u"p.zip"_s), kGbk));
    // LintPackage reports an unreadable package as WriteFailed.
    EXPECT_EQ(LintPackage(dir.filePath(u"p.zip"_s), {}, kGbk).status, PackageStatus::WriteFailed);
}

}  // namespace
