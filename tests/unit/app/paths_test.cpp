/*
 * Tests the path helpers against the running program's location and a TempHome. Each test's
 * TempHome supplies a fresh home folder, and the expected paths are built from it.
 */
#include "Paths.h"

#include "TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(GetProgramFilePath, ReplacesTheProgramNameOrKeepsIt) {
    // /proc/self/exe is the kernel's link to the running program, so its target is the path
    // GetProgramFilePath must report.
    const QString program = QFileInfo("/proc/self/exe").symLinkTarget();
    QString path;
    ASSERT_TRUE(GetProgramFilePath(path, u"Oraven.ini"));
    EXPECT_EQ(path, QFileInfo(program).absolutePath() + "/Oraven.ini");
    ASSERT_TRUE(GetProgramFilePath(path));
    EXPECT_EQ(path, program);
    // A 300-character name makes the path too long: the call fails and clears path, which still
    // held the program's path from the call before.
    EXPECT_FALSE(GetProgramFilePath(path, QString(300, 'x')));
    EXPECT_TRUE(path.isEmpty());
}

TEST(GetDocumentsFolder, CreatesBothMissingLevels) {
    TempHome home;
    const QString folder = GetDocumentsFolder(u"Vantor/dump");
    // The result ends with a separator, and both levels below Documents are created.
    EXPECT_EQ(folder, home.filePath("Documents/Vantor/dump/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(GetDocumentsFolder, EmptyWhenItCannotBeCreated) {
    TempHome home;
    // A plain file where the first level belongs makes creation fail and the result empty; a
    // 300-character name gives an empty result too.
    home.writeFile("Documents/Vantor", "a file where a folder belongs");
    EXPECT_TRUE(GetDocumentsFolder(u"Vantor/dump").isEmpty());
    EXPECT_TRUE(GetDocumentsFolder(QString(300, 'x')).isEmpty());
}

TEST(GetTempFolder, IsVantorBelowTheTemporaryFolder) {
    TempHome home;
    const QString folder = GetTempFolder();
    // The expected path shows the temporary folder lies below TempHome's home during the test.
    EXPECT_EQ(folder, home.filePath("tmp/Vantor/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(CreateFolderTree, CreatesParentsAndRefusesShortPaths) {
    TempHome home;
    EXPECT_TRUE(CreateFolderTree(home.filePath("a/b/c")));
    EXPECT_TRUE(FolderExists(home.filePath("a/b/c")));
    // A path as short as "/ab" is refused, and so is an empty view.
    EXPECT_FALSE(CreateFolderTree(u"/ab"));
    EXPECT_FALSE(CreateFolderTree(QStringView()));
    // Reported as done even when the folder cannot be made.
    home.writeFile("blocker", "x");
    EXPECT_TRUE(CreateFolderTree(home.filePath("blocker/below")));
    EXPECT_FALSE(FolderExists(home.filePath("blocker/below")));
}

// Each check rejects the other kind of entry, a missing path and an empty one.
TEST(FileAndFolderExist, TellFilesFromFolders) {
    TempHome home;
    home.writeFile("f.txt", "x");
    EXPECT_TRUE(FileExists(home.filePath("f.txt")));
    EXPECT_FALSE(FolderExists(home.filePath("f.txt")));
    EXPECT_TRUE(FolderExists(home.path()));
    EXPECT_FALSE(FileExists(home.path()));
    EXPECT_FALSE(FileExists(home.filePath("missing")));
    EXPECT_FALSE(FileExists(u""));
}

struct SplitCase {
    const char* name;
    QString path;
    bool ok;
    QString folder;
    QString file;
};

class SplitPathTest : public testing::TestWithParam<SplitCase> {};

// SplitPath cuts at the last '/' and drops it from both parts, so "/vek" gives an empty folder and
// "/opt/vek/" an empty file. With no separator it returns false and leaves both outputs holding
// "unchanged".
TEST_P(SplitPathTest, CutsAtTheLastSeparator) {
    const SplitCase& row = GetParam();
    QString folder = "unchanged";
    QString file = "unchanged";
    EXPECT_EQ(SplitPath(row.path, folder, file), row.ok);
    EXPECT_EQ(folder, row.folder);
    EXPECT_EQ(file, row.file);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest,
                         testing::Values(SplitCase{"Nested", "/opt/vek/vek", true, "/opt/vek", "vek"},
                                         SplitCase{"TrailingSlash", "/opt/vek/", true, "/opt/vek", ""},
                                         SplitCase{"Root", "/vek", true, "", "vek"},
                                         SplitCase{"NoSeparator", "vek", false, "unchanged", "unchanged"},
                                         SplitCase{"Empty", "", false, "unchanged", "unchanged"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
