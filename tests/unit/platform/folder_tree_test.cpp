#include "platform/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace {

class DeleteFolderTreeTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    void plant(const QString& relative, QFile::Permissions permissions = {}) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("cached");
        file.close();
        if (permissions) {
            file.setPermissions(permissions);
        }
    }
    static bool exists(const QString& file) { return QFileInfo::exists(file) || QFileInfo(file).isSymLink(); }

    QTemporaryDir m_root;
};

// Whatever the tree holds goes: nested folders, files marked read-only, and folders of the
// player's own that forbid writing, which would otherwise keep their entries.
TEST_F(DeleteFolderTreeTest, DeletesTheWholeTreeReadOnlyPartsIncluded) {
    plant("tree/a.sol");
    plant("tree/read-only.sol", QFile::ReadOwner);
    plant("tree/deep/er/still/b.sol");
    plant("tree/closed/c.sol");
    ASSERT_TRUE(QFile::setPermissions(path("tree/closed"), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(path("tree/empty")));

    errno = 0;
    EXPECT_TRUE(DeleteFolderTree(path("tree")));
    EXPECT_FALSE(exists(path("tree")));
}

// A link is an entry of its own: deleting the tree removes the link and never what it names.
TEST_F(DeleteFolderTreeTest, RemovesLinksWithoutFollowingThem) {
    plant("outside/keep.txt");
    plant("tree/file.sol");
    ASSERT_TRUE(QFile::link(path("outside"), path("tree/to-folder")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("tree/to-file")));

    EXPECT_TRUE(DeleteFolderTree(path("tree")));
    EXPECT_FALSE(exists(path("tree")));
    EXPECT_TRUE(QFile::exists(path("outside/keep.txt")));

    // Nor is a tree named by a link at its own path deleted through it.
    ASSERT_TRUE(QFile::link(path("outside"), path("link")));
    EXPECT_FALSE(DeleteFolderTree(path("link")));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(QFile::exists(path("outside/keep.txt")));
}

struct FailureCase {
    const char* name;
    QString relative;
    int error;
};

class DeleteFolderTreeFailure : public DeleteFolderTreeTest,
                                public testing::WithParamInterface<FailureCase> {};

// What is not a folder fails with the folder removal's own error and changes nothing.
TEST_P(DeleteFolderTreeFailure, FailsWithTheRemovalsError) {
    plant("a-file");
    errno = 0;
    const QString target = GetParam().relative.isNull() ? QString() : path(GetParam().relative);
    EXPECT_FALSE(DeleteFolderTree(target));
    EXPECT_EQ(errno, GetParam().error);
    EXPECT_TRUE(QFile::exists(path("a-file")));
}

INSTANTIATE_TEST_SUITE_P(Paths, DeleteFolderTreeFailure,
                         testing::Values(FailureCase{"Missing", "missing", ENOENT},
                                         FailureCase{"AFile", "a-file", ENOTDIR},
                                         FailureCase{"Empty", QString(), ENOENT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Spared entries stay, with the folder that holds them; the rest is gone all the same.
TEST_F(DeleteFolderTreeTest, SparedEntriesKeepTheFolder) {
    plant("cache/Cookies/session.txt");
    plant("cache/Content/page.htm");
    plant("cache/top.dat");

    EXPECT_FALSE(DeleteFolderTree(path("cache"), {QStringLiteral("Cookies")}));
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_TRUE(QFile::exists(path("cache/Cookies/session.txt")));
    EXPECT_FALSE(exists(path("cache/Content")));
    EXPECT_FALSE(exists(path("cache/top.dat")));
}

// A file that cannot be deleted stays, the rest goes on, and its error is the one reported,
// not the folder's own (which is only "not empty"). In a shared folder (sticky, like /tmp) only
// a file's owner may delete it, so this runs as another user where the test may become one.
TEST_F(DeleteFolderTreeTest, AFileThatStaysGivesItsErrorAndTheRestStillGoes) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs to become another user to meet a file it may not delete";
    }
    constexpr uid_t kNobody = 65534;
    plant("tree/a-first.sol");
    plant("tree/kept.sol");
    plant("tree/sub/b.sol");
    plant("tree/z-last.sol");
    for (const char* relative : {"tree/a-first.sol", "tree/sub", "tree/sub/b.sol", "tree/z-last.sol"}) {
        ASSERT_EQ(chown(QFile::encodeName(path(relative)).constData(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(QFile::encodeName(path("tree")).constData(), 01777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        int outcome[2] = {-1, 0};
        if (setgid(kNobody) == 0 && setuid(kNobody) == 0) {
            outcome[0] = DeleteFolderTree(path("tree")) ? 1 : 0;
            outcome[1] = errno;
        }
        (void)!write(report[1], outcome, sizeof outcome);
        _exit(0);
    }
    close(report[1]);
    int outcome[2] = {};
    ASSERT_EQ(read(report[0], outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
    close(report[0]);
    waitpid(child, nullptr, 0);

    EXPECT_EQ(outcome[0], 0);
    EXPECT_EQ(outcome[1], EPERM) << "the error of the file that stayed, not the folder's";
    EXPECT_TRUE(QFile::exists(path("tree/kept.sol")));
    for (const char* gone : {"tree/a-first.sol", "tree/sub", "tree/z-last.sol"}) {
        EXPECT_FALSE(exists(path(gone))) << gone;
    }
}

}  // namespace
