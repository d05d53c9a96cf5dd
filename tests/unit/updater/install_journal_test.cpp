/*
 * Round-trips the install journal through write and read, and checks that malformed content or a
 * missing file reads as no journal. It then checks how RecoverInterruptedInstall treats the
 * updateTemp folder. A journal that cannot be read stops recovery and leaves the backups as they
 * were. Leftovers with no journal are removed. Snapshot renders each entry as its content followed
 * by its mode, or as "<folder>".
 */
#include "FileOperations.h"
#include "InstallJournal.h"

#include "TestPackage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(InstallJournal, ReadsBackWhatItWrites) {
    QTemporaryDir dir;
    InstallJournal journal;
    journal.state = InstallJournal::State::Replacing;
    // The second entry has a non-ASCII name and a space in its folder. The two entries fill
    // opposite optional fields, so both empty and set fields must survive the round trip.
    journal.files = {{u"/p/a.dll"_s, u"/p/.a.dll.new"_s, u"/p/updateTemp/backup/0"_s, {}},
                     {u"/p/new dir/中.dll"_s, u"/p/new dir/.中.dll.new"_s, {}, u"/p/new dir/中.dll.old"_s}};
    journal.madeFolders = {u"/p/new dir"_s};
    journal.deletions = {u"/p/obsolete.txt"_s};
    ASSERT_TRUE(journal.write(dir.filePath(u"install.journal"_s)));
    EXPECT_EQ(InstallJournal::read(dir.filePath(u"install.journal"_s)), journal);
    // Writing must leave no install.journal.new beside the journal.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"install.journal.new"_s)));
}

TEST(InstallJournal, AnythingElseIsNoJournal) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"install.journal"_s);
    // Each text must be refused by read: an empty file, an object without the fields, text that is
    // not JSON, the state "done", a file entry with an empty target, and a folder list holding a
    // number.
    for (
        const QByteArray& text :
        {QByteArray(), "{}"_ba, "not json"_ba,
         R"({"state":"done","files":[],"madeFolders":[],"deletions":[]})"_ba,
         R"({"state":"staging","files":[{"target":"","staging":"x","backup":"","setAside":""}],"madeFolders":[],"deletions":[]})"_ba,
         R"({"state":"staging","files":[],"madeFolders":[1],"deletions":[]})"_ba}) {
        WriteFile(path, text);
        EXPECT_FALSE(InstallJournal::read(path)) << text.toStdString();
    }
    EXPECT_FALSE(InstallJournal::read(dir.filePath(u"missing"_s)));
}

TEST(InstallRecovery, JournalThatDoesNotReadLeavesEverythingForAnotherTry) {
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    // The journal is cut off mid-text, so it cannot be parsed.
    WriteFile(program + "updateTemp/install.journal", "{ cut");
    WriteFile(program + "updateTemp/backup/0", "the only copy of an old file");
    FileOperations operations({});
    // The result is Failed, not Removed, because the backup could be the only copy of an old file.
    EXPECT_EQ(RecoverInterruptedInstall(program, operations), Recovery::Failed);
    EXPECT_EQ(ReadFile(program + "updateTemp/backup/0"), "the only copy of an old file");
}

TEST(InstallRecovery, LeftoversWithoutAJournalAreRemoved) {
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    WriteFile(program + "vek", "launcher");
    WriteFile(program + "updateTemp/files/vek", "unpacked, never put in place");
    FileOperations operations({});
    EXPECT_EQ(RecoverInterruptedInstall(program, operations), Recovery::Removed);
    // Only the launcher is left, and the whole updateTemp folder is gone with its contents.
    EXPECT_EQ(Snapshot(program), (QMap<QString, QByteArray>{{u"vek"_s, "launcher mode 644"}}));
    // A second run finds nothing to remove and says so, so recovery can run at every start.
    EXPECT_EQ(RecoverInterruptedInstall(program, operations), Recovery::Nothing);
}

}  // namespace
