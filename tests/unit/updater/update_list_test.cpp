/*
 * Writes four installed files under a program folder, then gives ParseUpdateList lists of
 * "name,digest" lines. Each case checks whether the list is accepted and which files it queues.
 * Before parsing, placeholder tokens in a list are replaced by the real MD5 digests of the
 * installed contents, so equal and differing digests can be written by hand. A refused list leaves
 * the queue empty, and an accepted one replaces whatever the queue held.
 */
#include "UpdateList.h"

#include "TestPackage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One file installed before each case.
struct Installed {
    QByteArray token;  // stands for the file's digest in a list; upper case for an upper-case digest
    QString name;
    QByteArray content;
};

// Four files, one of them in a subfolder and one bearing a name that the queue puts last.
const QList<Installed> kInstalled = {{"{a}", u"a.dll"_s, "A1"},
                                     {"{b}", u"b.dll"_s, "B1"},
                                     {"{l}", u"libOstrel.so"_s, "O1"},
                                     {"{c}", u"sub/c.dll"_s, "C1"}};

// Lower-case tokens are replaced first, then their upper-case forms with upper-case digests, so
// "{A}" yields a digest that differs from the installed one only in case.
QByteArray WithDigests(QByteArray list) {
    for (const Installed& file : kInstalled) {
        list.replace(file.token, Md5Hex(file.content));
        list.replace(file.token.toUpper(), Md5Hex(file.content).toUpper());
    }
    return list;
}

struct ListCase {
    const char* name;
    QByteArray list;
    bool valid;
    QStringList queue;
};

class UpdateListTest : public testing::TestWithParam<ListCase> {
protected:
    void SetUp() override {
        for (const Installed& file : kInstalled) {
            WriteFile(m_program + file.name, file.content);
        }
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, which must already exist when this path is built from it. The trailing
    // slash lets a file name be appended directly.
    const QString m_program = m_dir.filePath("program/");
};

TEST_P(UpdateListTest, QueuesWhatDiffers) {
    const ListCase& row = GetParam();
    // Starts non-empty to show that the parser clears the queue, even when it refuses the list.
    QStringList queue{u"left over"_s};
    EXPECT_EQ(ParseUpdateList(WithDigests(row.list), m_program, queue), row.valid);
    EXPECT_EQ(queue, row.queue);
}

// The first piece names a file with a made-up digest, the second (73 bytes) a missing one.
const QByteArray kLongFirst = "sub\\" + QByteArray(86, 'n') + ".dll," + QByteArray(32, '0');
const QByteArray kLongSecond = "sub\\" + QByteArray(32, 'm') + ".dll," + Md5Hex("x");

// Files are queued in reverse list order, except that files with the version library's names go
// last, in list order. A digest of "x" never matches. One refused line, such as one with a
// 64-character digest or an unsafe name, refuses the whole list.
INSTANTIATE_TEST_SUITE_P(
    Lists, UpdateListTest,
    testing::Values(
        ListCase{"VersionLibraryLastOthersReversed",
                 "a.dll,x\r\nlibOstrel.so,x\r\nb.dll,x\r\n"_ba,
                 true,
                 {u"b.dll"_s, u"a.dll"_s, u"libOstrel.so"_s}},
        ListCase{"BothVersionLibraryNamesLastInListOrder",
                 "Ostrel.dll,x\na.dll,x\nlibOstrel.so,x\nb.dll,x\n"_ba,
                 true,
                 {u"b.dll"_s, u"a.dll"_s, u"Ostrel.dll"_s, u"libOstrel.so"_s}},
        ListCase{"VersionLibraryNameIsCaseSensitive",
                 "libostrel.so,x\na.dll,x\n"_ba,
                 true,
                 {u"a.dll"_s, u"libostrel.so"_s}},
        ListCase{
            "EqualDigestsQueueNothing", "a.dll,{a}\r\nsub\\c.dll,{c}\r\nlibOstrel.so,{l}\r\n"_ba, true, {}},
        ListCase{"DigestComparedCaseSensitively", "a.dll,{A}\r\n"_ba, true, {u"a.dll"_s}},
        ListCase{"OnlyTheFirstCommaSplits", "a.dll,{a},\r\n"_ba, true, {u"a.dll"_s}},
        ListCase{"MissingFileQueued", "new.dll,{a}\r\nb.dll,{b}\r\n"_ba, true, {u"new.dll"_s}},
        ListCase{"MissingFileQueuedEvenWithoutDigest", "new.dll,\r\n"_ba, true, {u"new.dll"_s}},
        ListCase{"LfOnlyAndNoLastLineEnd", "a.dll,{a}\nb.dll,x"_ba, true, {u"b.dll"_s}},
        ListCase{"GbkName", "\xd6\xd0.dll,x\r\n"_ba, true, {u"中.dll"_s}},
        ListCase{"TwoHundredByteLineReadInPieces",
                 kLongFirst + kLongSecond + "\r\n",
                 true,
                 {u"sub\\"_s + QString(32, u'm') + u".dll"_s, u"sub\\"_s + QString(86, u'n') + u".dll"_s}},
        ListCase{"Digest63Characters", "a.dll," + QByteArray(63, 'f') + "\r\n", true, {u"a.dll"_s}},
        ListCase{"Digest64Characters", "a.dll," + QByteArray(64, 'f') + "\r\n", false, {}},
        ListCase{"LineWithoutComma", "a.dll,x\r\nb.dll\r\n"_ba, false, {}},
        // A blank line names nothing: passed over, also where a list saved with one more line end has it.
        ListCase{"BlankLinesPassedOver", "a.dll,x\r\n\r\nb.dll,x\r\n\r\n"_ba, true, {u"b.dll"_s, u"a.dll"_s}},
        ListCase{"OnlyBlankLines", "\r\n\r\n"_ba, true, {}}, ListCase{"EmptyList", ""_ba, true, {}},
        ListCase{"TheProgramFolderItself", ".,x\r\n"_ba, false, {}},
        ListCase{"TheProgramFolderItselfWithSeparators", ".\\.\\,x\r\n"_ba, false, {}},
        ListCase{"EmptyName", ",x\r\n"_ba, false, {}},
        ListCase{"NameClimbs", "sub\\..\\..\\x.dll,x\r\n"_ba, false, {}},
        ListCase{"NameClimbsWithSlash", "../x.dll,x\r\n"_ba, false, {}},
        ListCase{"NameAbsolute", "\\etc\\x,x\r\n"_ba, false, {}},
        ListCase{"NameWithDrive", "C:x.dll,x\r\n"_ba, false, {}},
        ListCase{"NameWithNul", QByteArray("sub\\..\0\\x.dll,x\r\n", 18), false, {}},
        ListCase{"NameWithControlCharacter", "a\x01.dll,x\r\n"_ba, false, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
