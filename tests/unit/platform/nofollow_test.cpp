/*
 * Checks that openForWritingNoFollow opens a path for writing only when it is missing or is a
 * plain file, truncating that file. It must refuse links, even dangling ones, as well as pipes and
 * folders. Each row plants something at image.png in a fresh temporary folder, next to a victim
 * file that the fixture writes first. Every row ends by checking that the victim is unchanged and
 * that no victim.new was created through a link.
 */
#include "platform/nofollow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

// What stands at the path before the open, made in the test's folder; `victim` is a file
// outside the path that nothing may write.
struct PathCase {
    const char* name;
    std::function<void(const QString& path, const QString& victim)> plant;
    // Whether the open must succeed for this planted path.
    bool opens;
};

void PrintTo(const PathCase& row, std::ostream* out) {
    *out << row.name;
}

class OpenForWritingNoFollow : public testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        QFile victim(victimPath());
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("victim");
    }
    QString path() const { return m_folder.filePath("image.png"); }
    QString victimPath() const { return m_folder.filePath("victim"); }

    QTemporaryDir m_folder;
};

TEST_P(OpenForWritingNoFollow, WritesOnlyAPlainFileOfItsOwn) {
    const PathCase& row = GetParam();
    row.plant(path(), victimPath());
    QFile file;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(openForWritingNoFollow(file, path()), row.opens);
    // A pipe with no reader must be refused at once, not make the open block.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    if (row.opens) {
        EXPECT_EQ(file.write("new"), 3);
        file.close();
        QFile written(path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Reading back only "new" shows that the longer old file was truncated, not partly
        // overwritten.
        EXPECT_EQ(written.readAll(), "new");
    } else {
        EXPECT_FALSE(file.isOpen());
    }
    QFile victim(victimPath());
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "victim");
    EXPECT_FALSE(QFileInfo::exists(victimPath() + ".new")) << "made through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenForWritingNoFollow,
    testing::Values(
        PathCase{"Missing", [](const QString&, const QString&) {}, true},
        PathCase{"LongerFileIsTruncated",
                 [](const QString& path, const QString&) {
                     QFile old(path);
                     ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                     old.write("an older and longer image");
                 },
                 true},
        PathCase{"LinkToAFile",
                 [](const QString& path, const QString& victim) { ASSERT_TRUE(QFile::link(victim, path)); },
                 false},
        PathCase{"LinkToNothingYet",
                 [](const QString& path, const QString& victim) {
                     // A dangling link whose target would be victim.new; following it would create
                     // that file.
                     ASSERT_TRUE(QFile::link(victim + ".new", path));
                 },
                 false},
        PathCase{"PipeWithoutAReader",
                 [](const QString& path, const QString&) {
                     ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                 },
                 false},
        PathCase{"Folder", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
                 false}));

}  // namespace
