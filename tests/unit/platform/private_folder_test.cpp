/*
 * Checks that makePrivateFolder either leaves the path as a real folder of the user's with mode
 * 0700 or returns false. Each row plants something at cache/Vantor/FeedImages under a fresh
 * temporary root. The fixture also makes a folder named shared with mode 0755, and every row
 * checks that its mode is untouched, so that a link is never followed to change another folder.
 */
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

constexpr mode_t kOpenToAll = 0755;

mode_t modeOf(const QString& path) {
    struct stat status {};
    // lstat does not follow links, so a link reports its own mode. The mask 07777 keeps the
    // permission, setuid, setgid and sticky bits, and 0 stands for a path that is not there.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What stands at the folder's path before the call; `other` is a folder elsewhere that must
// keep its mode.
struct FolderCase {
    const char* name;
    std::function<void(const QString& folder, const QString& other)> plant;
    bool made;
};

void PrintTo(const FolderCase& row, std::ostream* out) {
    *out << row.name;
}

class MakePrivateFolder : public testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(other()));
        ASSERT_EQ(::chmod(QFile::encodeName(other()).constData(), kOpenToAll), 0);
    }
    QString folder() const { return m_root.filePath("cache/Vantor/FeedImages"); }
    QString other() const { return m_root.filePath("shared"); }

    QTemporaryDir m_root;
};

TEST_P(MakePrivateFolder, IsTheUsersAloneOrRefused) {
    const FolderCase& row = GetParam();
    row.plant(folder(), other());
    // The trailing slash must not change the outcome.
    EXPECT_EQ(makePrivateFolder(folder() + '/'), row.made);
    if (row.made) {
        EXPECT_TRUE(QFileInfo(folder()).isDir());
        EXPECT_FALSE(QFileInfo(folder()).isSymLink());
        // Exactly 0700, so the user's existing 0755 folder must be narrowed, not just accepted.
        EXPECT_EQ(modeOf(folder()), 0700u);
    }
    EXPECT_EQ(modeOf(other()), kOpenToAll);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MakePrivateFolder,
    testing::Values(FolderCase{"MissingWithItsParents", [](const QString&, const QString&) {}, true},
                    FolderCase{"OpenFolderOfTheUsersIsClosed",
                               [](const QString& folder, const QString&) {
                                   ASSERT_TRUE(QDir().mkpath(folder));
                                   ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), kOpenToAll), 0);
                               },
                               true},
                    FolderCase{"LinkToAnotherFolder",
                               [](const QString& folder, const QString& other) {
                                   // Only the parents are made, so the link itself stands where
                                   // the folder should be.
                                   ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
                                   ASSERT_TRUE(QFile::link(other, folder));
                               },
                               false},
                    FolderCase{"FileInItsPlace",
                               [](const QString& folder, const QString&) {
                                   ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
                                   QFile file(folder);
                                   ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                               },
                               false}));

TEST(PrivateFolder, SomeoneElsesFolderIsRefused) {
    QTemporaryDir root;
    const QString folder = root.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Only the superuser can hand a folder to another user.
    if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0) {
        // Without a folder owned by someone else there is nothing to test, so the test is skipped
        // rather than failed.
        GTEST_SKIP() << "cannot give a folder away";
    }
    EXPECT_FALSE(makePrivateFolder(folder));
}

}  // namespace
