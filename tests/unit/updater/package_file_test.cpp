/*
 * Checks two package-file helpers. ReadPackageFile reads a package from disk only when it is a
 * regular file within a byte limit. CreatePackageFile opens a fresh file for writing with
 * owner-only mode, whatever already sits at the path. Each row builds its layout in a temporary
 * folder, runs the helper once and compares contents and modes with the TestPackage helpers.
 */
#include "PackageFile.h"

#include "TestPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct ReadCase {
    const char* name;
    QString path;  // below the test folder
    qint64 limit;
    std::optional<QByteArray> expected;
};

void PrintTo(const ReadCase& row, std::ostream* out) {
    *out << row.name;
}

class ReadPackageFileTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPackageFileTest, ReadsOnlyARegularFileWithinTheLimit) {
    QTemporaryDir dir;
    // Ten bytes, so the limits of 10 and 9 fall on either side.
    WriteFile(dir.filePath("package.zip"), "ten bytes!");
    WriteFile(dir.filePath("empty.zip"), {});
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.zip"));
    ASSERT_TRUE(QFile::link(dir.filePath("package.zip"), dir.filePath("link.zip")));
    // No value means refused; the rows expect that for over the limit, missing, folder and link.
    const std::optional<PackageBytes> read = ReadPackageFile(dir.filePath(GetParam().path), GetParam().limit);
    ASSERT_EQ(read.has_value(), GetParam().expected.has_value());
    if (read) {
        // An empty file reads as an empty value, not as a refusal.
        EXPECT_EQ(read->view(), *GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadPackageFileTest,
                         testing::Values(ReadCase{"Regular", u"package.zip"_s, 100, "ten bytes!"_ba},
                                         ReadCase{"AtTheLimit", u"package.zip"_s, 10, "ten bytes!"_ba},
                                         ReadCase{"OverTheLimit", u"package.zip"_s, 9, std::nullopt},
                                         ReadCase{"Empty", u"empty.zip"_s, 100, QByteArray()},
                                         ReadCase{"Missing", u"missing.zip"_s, 100, std::nullopt},
                                         ReadCase{"Folder", u"folder.zip"_s, 100, std::nullopt},
                                         // Whatever it points at, a link is not the file written.
                                         ReadCase{"Link", u"link.zip"_s, 100, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CreateCase {
    const char* name;
    // Puts something at `path` first; `outside` is a file beside it a link may point at.
    std::function<void(const QString& path, const QString& outside)> plant;
};

void PrintTo(const CreateCase& row, std::ostream* out) {
    *out << row.name;
}

class CreatePackageFileTest : public testing::TestWithParam<CreateCase> {};

TEST_P(CreatePackageFileTest, MakesAFreshFileOnlyThePlayerCanRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("vek_Upd_1.zip");
    const QString outside = dir.filePath("outside.txt");
    WriteFile(outside, "outside", 0644);
    // The row plants a stale file or a link at the path before creation.
    GetParam().plant(path, outside);

    QFile file;
    // Must replace what was planted rather than write through it, and must truncate a longer stale
    // file.
    ASSERT_TRUE(CreatePackageFile(path, file));
    ASSERT_EQ(file.write("new"), 3);
    file.close();

    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Owner read and write only, even over a stale file left at 0666.
    EXPECT_EQ(ModeOf(path), 0600u);
    // A link to outside.txt must not carry either the write or the mode change to that file.
    EXPECT_EQ(ReadFile(outside), "outside");
    EXPECT_EQ(ModeOf(outside), 0644u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, CreatePackageFileTest,
    testing::Values(CreateCase{"Nothing", [](const QString&, const QString&) {}},
                    CreateCase{"StalePackage",
                               [](const QString& path, const QString&) {
                                   WriteFile(path, "a stale package, longer than the new one", 0666);
                               }},
                    CreateCase{"LinkToAFile", [](const QString& path,
                                                 const QString& outside) { QFile::link(outside, path); }},
                    CreateCase{"DanglingLink",
                               [](const QString& path, const QString& outside) {
                                   // The link points at a name that does not exist, so following
                                   // it would create a file beside the test's.
                                   QFile::link(outside + ".missing", path);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder at the path is refused, no file is left open, and the folder's contents stay intact.
TEST(CreatePackageFile, FolderInItsPlaceIsLeftAndRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("vek_Upd_1.zip");
    WriteFile(path + "/inside.txt", "inside");
    QFile file;
    EXPECT_FALSE(CreatePackageFile(path, file));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(ReadFile(path + "/inside.txt"), "inside");
}

}  // namespace
