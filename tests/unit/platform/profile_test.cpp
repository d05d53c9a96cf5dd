/*
 * Checks profile::readString, readInt and writeString against INI files placed in a temporary
 * home, with expectations described as Windows behaviour. Each parameterized suite writes the
 * file's bytes or leaves the file absent, makes one call, and then compares either the returned
 * text or the exact bytes left on disk. The ProfileFiles base gives every fixture the same
 * temporary vek.ini path and clears VEK_CODEPAGE so files are read as GBK. Further tests cover
 * rereading on every call, concurrent writers in other processes, a symlinked lock file, kept
 * permissions, the size cap from state_file, and non-plain files planted at the path.
 */
#include "platform/profile.h"

#include "HostileFiles.h"
#include "TempHome.h"
#include "WriterProcesses.h"
#include "platform/state_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Every file here is GBK unless it says otherwise, so VEK_CODEPAGE must not leak in.
class ProfileFiles {
public:
    // Unsets VEK_CODEPAGE for the test's lifetime. qgetenv gives a null array when the variable
    // was unset, and the destructor uses that to decide whether to put a value back.
    ProfileFiles() : m_savedCodePage(qgetenv("VEK_CODEPAGE")) { qunsetenv("VEK_CODEPAGE"); }
    ~ProfileFiles() {
        if (!m_savedCodePage.isNull()) {
            qputenv("VEK_CODEPAGE", m_savedCodePage);
        }
    }
    // Copying is disabled so exactly one destructor restores the saved variable.
    ProfileFiles(const ProfileFiles&) = delete;
    ProfileFiles& operator=(const ProfileFiles&) = delete;

protected:
    // Declared before ini so it is built first, because ini's initializer calls home.filePath.
    const TempHome home;
    const QString ini = home.filePath("vek.ini");

private:
    QByteArray m_savedCodePage;
};

// file: the bytes written before the call; none means there is no file.
struct ReadCase {
    const char* name;
    std::optional<QByteArray> file;
    QString section;
    QString key;
    QString defaultValue;
    QString expected;
    // Room for the result in characters, counting a terminator. With 5, all of val1 comes back, 4
    // cuts it to val, and 1 or 0 give an empty string.
    int bufferChars = 256;
};

// Each row gets a fresh temporary home and a cleared VEK_CODEPAGE from ProfileFiles before the
// row's file is written.
class ProfileRead : public ProfileFiles, public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReadsLikeWindows) {
    const ReadCase& row = GetParam();
    // Without a file, the row checks what the call returns when the path does not exist.
    if (row.file) {
        home.writeFile("vek.ini", *row.file);
    }
    EXPECT_EQ(profile::readString(ini, row.section, row.key, row.defaultValue, row.bufferChars),
              row.expected);
}

// As long as a line can be with the file still small enough to be read.
const QByteArray kHugeLine = QByteArray(state_file::kMostBytes - 16, '\xff');

// The rows record the rules readString keeps. Names match without case, and only spaces around the
// section and key parameters are stripped. One pair of matching outer quotes is removed from a
// value. The first matching key and the first matching section win, and a value that does not fit
// bufferChars loses its tail. The _ba literals keep their embedded NUL bytes. kHugeLine is
// kMostBytes - 16 bytes, so the HugeGarbageLine file adds ten more bytes and stays under the cap.
INSTANTIATE_TEST_SUITE_P(
    Windows, ProfileRead,
    testing::Values(
        ReadCase{"KeyCaseIgnored", "[section1]\r\nname1=val1\r\n"_ba, u"section1"_s, u"NaMe1"_s, u"d"_s,
                 u"val1"_s},
        ReadCase{"SectionCaseIgnored", "[SectionName]\r\nk=v\r\n"_ba, u"sectionNAME"_s, u"k"_s, u"d"_s,
                 u"v"_s},
        ReadCase{"SectionParameterSpacesStripped", "[S]\r\nk=v\r\n"_ba, u"  S "_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"SectionParameterTabKept", "[S]\r\nk=v\r\n"_ba, u"\tS"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"KeyParameterSpacesStripped", "[S]\r\nk=v\r\n"_ba, u"S"_s, u" k  "_s, u"d"_s, u"v"_s},
        ReadCase{"KeyParameterTabKept", "[S]\r\nk=v\r\n"_ba, u"S"_s, u"k\t"_s, u"d"_s, u"d"_s},
        ReadCase{"NoFile", std::nullopt, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"NoSection", "[T]\r\nk=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"NoKey", "[S]\r\nj=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"DefaultLosesTrailingSpacesOnly", std::nullopt, u"S"_s, u"k"_s, u"  one two  "_s,
                 u"  one two"_s},
        ReadCase{"DefaultKeepsTabs", std::nullopt, u"S"_s, u"k"_s, u"\td\t"_s, u"\td\t"_s},
        ReadCase{"EmptyValueIsNoDefault", "[S]\r\nk=\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u""_s},
        ReadCase{"BlanksAroundKeyAndValue", "[S]\r\n \t\vk \v= \t v w\v \r\n"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"v w"_s},
        ReadCase{"DoubleQuotesAfterBlanks", "[S]\r\nk=  \"  v  \"  \r\n"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"  v  "_s},
        ReadCase{"SingleQuotes", "[S]\r\nk='v'\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"OnlyOuterQuotes", "[S]\r\nk=\"'v'\"\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"'v'"_s},
        ReadCase{"MismatchedQuotesKept", "[S]\r\nk=\" v'\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"\" v'"_s},
        ReadCase{"QuotesInKeyAreLiteral", "[S]\r\n'k'=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"CommentAfterBlanks", "[S]\r\n\t;k=v\r\n"_ba, u"S"_s, u";k"_s, u"d"_s, u"d"_s},
        ReadCase{"NoInlineComment", "[S]\r\nk=a ;b\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"a ;b"_s},
        ReadCase{"HashIsOrdinary", "[S]\r\n#k=#v\r\n"_ba, u"S"_s, u"#k"_s, u"d"_s, u"#v"_s},
        ReadCase{"LineWithoutEqualsIsNoKey", "[S]\r\nname3\r\nk=v\r\n"_ba, u"S"_s, u"name3"_s, u"d"_s,
                 u"d"_s},
        ReadCase{"SplitAtFirstEquals", "[S]\r\nk=a=b?c=d\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"a=b?c=d"_s},
        ReadCase{"EmptyKey", "[S]\r\n=v\r\n"_ba, u"S"_s, u""_s, u"d"_s, u"v"_s},
        ReadCase{"FirstDuplicateKeyWins", "[S]\r\nk=1\r\nK=2\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"1"_s},
        ReadCase{"RepeatedSectionInvisible", "[S]\r\nj=1\r\n[T]\r\n[s]\r\nk=2\r\n"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"d"_s},
        ReadCase{"KeyBeforeFirstSection", "k=v\r\n[S]\r\n"_ba, u""_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"EmptySectionName", "[]\r\nk=v\r\n"_ba, u""_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"HeaderBlanksAndTrailingText", " \t[ S\v]junk]\r\nk=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"v"_s},
        ReadCase{"HeaderWithoutClosingBracket", "[S  \r\nk=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"HeaderWithoutOpeningBracket", "S]\r\nk=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"KeyOnHeaderLineIgnored", "[S]k=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"d"_s},
        ReadCase{"CrOnlyLineEnds", "[S]\rj=1\rk=v"_ba, u"S"_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"LfOnlyLineEnds", "[S]\nj=1\nk=v"_ba, u"S"_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"BufferRoomForAll", "[S]\r\nk=val1\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"val1"_s, 5},
        ReadCase{"BufferCutsValue", "[S]\r\nk=val1\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u"val"_s, 4},
        ReadCase{"BufferOfOne", "[S]\r\nk=val1\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u""_s, 1},
        ReadCase{"BufferOfZero", "[S]\r\nk=val1\r\n"_ba, u"S"_s, u"k"_s, u"d"_s, u""_s, 0},
        ReadCase{"BufferCutsDefault", std::nullopt, u"S"_s, u"k"_s, u"default"_s, u"def"_s, 4},
        ReadCase{"Utf16LeFile", "\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0-N\r\0\n\0"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"中"_s},
        ReadCase{"Utf8BomSpoilsLineOne", "\xef\xbb\xbf[S1]\r\nk1=v1\r\n[S2]\r\nk2=v2\r\n"_ba, u"S1"_s,
                 u"k1"_s, u"d"_s, u"d"_s},
        ReadCase{"Utf8BomLaterLinesFine", "\xef\xbb\xbf[S1]\r\nk1=v1\r\n[S2]\r\nk2=v2\r\n"_ba, u"S2"_s,
                 u"k2"_s, u"d"_s, u"v2"_s},
        ReadCase{"GbkNamesAndValue", "[\xd6\xd0]\r\n\xce\xc4=\xd6\xd0\xce\xc4\r\n"_ba, u"中"_s, u"文"_s,
                 u"d"_s, u"中文"_s},
        ReadCase{"GarbageBeforeSection", "\0\x01\xff\x81=\0\r\n[S]\0\r\nk=v\r\n"_ba, u"S"_s, u"k"_s, u"d"_s,
                 u"v"_s},
        ReadCase{"HugeGarbageLine", kHugeLine + "\r\n[S]\r\nk=v"_ba, u"S"_s, u"k"_s, u"d"_s, u"v"_s},
        ReadCase{"OnlyGarbage", kHugeLine, u"S"_s, u"k"_s, u"d"_s, u"d"_s}),
    [](const auto& info) { return info.param.name; });

struct IntCase {
    const char* name;
    QByteArray file;
    qint32 defaultValue;
    quint32 expected;
};

class ProfileReadInt : public ProfileFiles, public testing::TestWithParam<IntCase> {};

// The section and key are always S and k; only the file and the default change per row.
TEST_P(ProfileReadInt, ParsesLikeWindows) {
    home.writeFile("vek.ini", GetParam().file);
    EXPECT_EQ(profile::readInt(ini, u"S", u"k", GetParam().defaultValue), GetParam().expected);
}

// Values are reduced modulo 2^32, so 4294967297, which is 2^32 + 1, gives 1, and -4294967297 gives
// 4294967295. Digits are read up to the first non-digit, and a value starting with a letter gives
// 0. Only an empty or missing value gives the default, and a default of -1 comes back through the
// unsigned result as 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Windows, ProfileReadInt,
    testing::Values(IntCase{"MinusOneWraps", "[S]\r\nk=-1\r\n"_ba, 5, 4294967295u},
                    IntCase{"PlusSign", "[S]\r\nk=+12\r\n"_ba, 5, 12},
                    IntCase{"LargeWraps", "[S]\r\nk=4294967297\r\n"_ba, 5, 1},
                    IntCase{"LargeNegativeWraps", "[S]\r\nk=-4294967297\r\n"_ba, 5, 4294967295u},
                    IntCase{"DigitsUpToNonDigit", "[S]\r\nk=102abc\r\n"_ba, 5, 102},
                    IntCase{"TrimmedAndUnquoted", "[S]\r\nk= \"12\" \r\n"_ba, 5, 12},
                    IntCase{"NotANumber", "[S]\r\nk=B42\r\n"_ba, 5, 0},
                    IntCase{"EmptyGivesDefault", "[S]\r\nk=\r\n"_ba, 5, 5},
                    IntCase{"MissingGivesDefault", "[S]\r\nj=1\r\n"_ba, -1, 4294967295u}),
    [](const auto& info) { return info.param.name; });

// before: the file's bytes before the write; none means there is no file.
struct WriteCase {
    const char* name;
    std::optional<QByteArray> before;
    QString section;
    QString key;
    QString value;
    // The exact bytes expected on disk once the write returns.
    QByteArray after;
};

class ProfileWrite : public ProfileFiles, public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& row = GetParam();
    if (row.before) {
        home.writeFile("vek.ini", *row.before);
    }
    // Every row must succeed. The comparison below is byte for byte, so line ends, encoding and
    // untouched lines all count.
    EXPECT_TRUE(profile::writeString(ini, row.section, row.key, row.value));
    EXPECT_EQ(home.readFile("vek.ini"), row.after);
}

// A matching line keeps its bytes up to and including the '=' and gets the new value and a CRLF,
// while every other line keeps its bytes and its own line end. A new key goes right after the last
// key of the first matching section, before any blank or comment lines leading to the next header.
// A missing section is appended at the end, after a line break if the file lacks one. A BOM is
// kept, a UTF-16LE file stays UTF-16LE, and each character GBK cannot hold becomes one '?'.
INSTANTIATE_TEST_SUITE_P(
    Windows, ProfileWrite,
    testing::Values(
        WriteCase{"NewFile", std::nullopt, u"App"_s, u"key"_s, u"string"_s, "[App]\r\nkey=string\r\n"_ba},
        WriteCase{"EmptyFile", ""_ba, u"App"_s, u"key"_s, u""_s, "[App]\r\nkey=\r\n"_ba},
        WriteCase{"NamesStrippedValueVerbatim", std::nullopt, u" S "_s, u" k "_s, u" \"v\" "_s,
                  "[S]\r\nk= \"v\" \r\n"_ba},
        WriteCase{"GbkAndUnmappable", std::nullopt, u"S"_s, u"k"_s, u"中😀❤"_s, "[S]\r\nk=\xd6\xd0??\r\n"_ba},
        WriteCase{"ReplaceKeepsOtherLinesBytes",
                  "; top\r\n\xff junk\n[Sec]\r  Key = old\n\xd6\xd0=\xce\xc4\r\n[T]\r\nkey=t"_ba, u"sec"_s,
                  u"key"_s, u"新"_s,
                  "; top\r\n\xff junk\n[Sec]\r  Key =\xd0\xc2\r\n\xd6\xd0=\xce\xc4\r\n[T]\r\nkey=t"_ba},
        WriteCase{"ReplaceLastLineWithoutBreak", "[S]\r\nk=v"_ba, u"S"_s, u"k"_s, u"v2"_s,
                  "[S]\r\nk=v2\r\n"_ba},
        WriteCase{"ReplaceFirstDuplicate", "[S]\r\nk=1\r\nk=2\r\n"_ba, u"S"_s, u"k"_s, u"9"_s,
                  "[S]\r\nk=9\r\nk=2\r\n"_ba},
        WriteCase{"NewKeyStaysInMiddleSection",
                  "[A]\r\na=1\r\n[B]\r\nb=1\r\n\r\n; about C\r\n[C]\r\nc=1\r\n"_ba, u"b"_s, u"n"_s, u"2"_s,
                  "[A]\r\na=1\r\n[B]\r\nb=1\r\nn=2\r\n\r\n; about C\r\n[C]\r\nc=1\r\n"_ba},
        WriteCase{"NewKeyInFirstOfRepeatedSections", "[S]\r\na=1\r\n[S]\r\nb=1\r\n"_ba, u"S"_s, u"b"_s,
                  u"2"_s, "[S]\r\na=1\r\nb=2\r\n[S]\r\nb=1\r\n"_ba},
        WriteCase{"NewKeyUnderLastHeaderWithoutBreak", "[S]"_ba, u"S"_s, u"k"_s, u"v"_s, "[S]\r\nk=v\r\n"_ba},
        WriteCase{"NewSectionAfterMissingBreak", "[A]\r\na=1"_ba, u"B"_s, u"b"_s, u"2"_s,
                  "[A]\r\na=1\r\n[B]\r\nb=2\r\n"_ba},
        WriteCase{"NewSectionKeepsCrOnlyEnds", "[A]\ra=1\r"_ba, u"B"_s, u"b"_s, u"2"_s,
                  "[A]\ra=1\r[B]\r\nb=2\r\n"_ba},
        WriteCase{"Utf8BomKept", "\xef\xbb\xbf"_ba, u"S"_s, u"k"_s, u"v"_s,
                  "\xef\xbb\xbf\r\n[S]\r\nk=v\r\n"_ba},
        WriteCase{"Utf16LeStaysUtf16Le", "\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0"_ba, u"S"_s, u"j"_s, u"中😀"_s,
                  "\xff\xfe[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0j\0=\0-N=\xd8\0\xde\r\0\n\0"_ba},
        WriteCase{"Utf16LeBomOnly", "\xff\xfe"_ba, u"S"_s, u"k"_s, u"v"_s,
                  "\xff\xfe\r\0\n\0[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0"_ba}),
    [](const auto& info) { return info.param.name; });

// Each row puts a CR or LF into the section, the key or the value.
struct RefusedCase {
    const char* name;
    QString section;
    QString key;
    QString value;
};

class ProfileWriteRefused : public ProfileFiles, public testing::TestWithParam<RefusedCase> {};

TEST_P(ProfileWriteRefused, LeavesTheFileAlone) {
    const QByteArray before = "[S]\r\nk=v\r\n"_ba;
    home.writeFile("vek.ini", before);
    // A name or value holding a line break is refused with false, and the bytes from before the
    // call must stay exactly as they were.
    EXPECT_FALSE(profile::writeString(ini, GetParam().section, GetParam().key, GetParam().value));
    EXPECT_EQ(home.readFile("vek.ini"), before);
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, ProfileWriteRefused,
                         testing::Values(RefusedCase{"ValueCr", u"S"_s, u"k"_s, u"a\rb"_s},
                                         RefusedCase{"ValueLf", u"S"_s, u"k"_s, u"a\n[T]"_s},
                                         RefusedCase{"KeyCrLf", u"S"_s, u"k\r\n"_s, u"v"_s},
                                         RefusedCase{"SectionLf", u"S\n"_s, u"k"_s, u"v"_s}),
                         [](const auto& info) { return info.param.name; });

class ProfileFileTest : public ProfileFiles, public testing::Test {};

TEST_F(ProfileFileTest, MissingFolderIsNeverCreated) {
    // The parent folder is absent, so the write fails, and the next check shows the folder is not
    // created on the way.
    EXPECT_FALSE(profile::writeString(home.filePath("missing/vek.ini"), u"S", u"k", u"v"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("missing")));
}

// Two writes build the file in order. Then the file is replaced directly, and the next read and
// write must see the replacement, so k2 is gone and k3 follows k1=x.
TEST_F(ProfileFileTest, EveryCallRereadsTheFile) {
    ASSERT_TRUE(profile::writeString(ini, u"S", u"k1", u"1"));
    ASSERT_TRUE(profile::writeString(ini, u"S", u"k2", u"2"));
    EXPECT_EQ(home.readFile("vek.ini"), "[S]\r\nk1=1\r\nk2=2\r\n"_ba);

    home.writeFile("vek.ini", "[S]\r\nk1=x\r\n"_ba);
    EXPECT_EQ(profile::readString(ini, u"S", u"k1", u"d", 16), u"x"_s);
    ASSERT_TRUE(profile::writeString(ini, u"S", u"k3", u"3"));
    EXPECT_EQ(home.readFile("vek.ini"), "[S]\r\nk1=x\r\nk3=3\r\n"_ba);
}

// Four launcher processes writing at once, two to each section, each its own keys.
TEST_F(ProfileFileTest, WritersInOtherProcessesKeepEveryKey) {
    // Writers 0 and 2 share Section0 and writers 1 and 3 share Section1, each writing keys
    // w<writer>k0 to k49 with the key's number as value, 200 keys in all.
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 50;
    const auto section = [](int writer) { return QStringLiteral("Section%1").arg(writer % 2); };
    const auto key = [](int writer, int key) { return QStringLiteral("w%1k%2").arg(writer).arg(key); };
    // RunWriterProcesses must report success before anything is read back.
    ASSERT_TRUE(RunWriterProcesses(kWriters, kKeysEach, [&](int writer, int number) {
        return profile::writeString(ini, section(writer), key(writer, number), QString::number(number));
    }));

    QStringList lost;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int number = 0; number < kKeysEach; ++number) {
            // A key that reads as anything but its number, including the default lost, was dropped
            // by another process's write. Sixteen characters fit both the default and the numbers.
            if (profile::readString(ini, section(writer), key(writer, number), u"lost", 16) !=
                QString::number(number)) {
                lost << key(writer, number);
            }
        }
    }
    // The failure message lists every dropped key, not only the first.
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << kWriters * kKeysEach
                                << " keys lost: " << lost.join(' ').toStdString();
}

TEST_F(ProfileFileTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    const QByteArray before = "[S]\r\nk=v\r\n"_ba;
    home.writeFile("vek.ini", before);
    // The lock file's path is a symbolic link to a file that does not exist.
    ASSERT_TRUE(QFile::link(home.filePath("elsewhere"), ini + ".lock"));
    // The write must fail, leave vek.ini as it was, and not create the link's target.
    EXPECT_FALSE(profile::writeString(ini, u"S", u"k", u"new"));
    EXPECT_EQ(home.readFile("vek.ini"), before);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("elsewhere")));
}

TEST_F(ProfileFileTest, AWriteKeepsThePermissionsOfThePlayersFile) {
    home.writeFile("vek.ini", "[S]\r\nk=v\r\n"_ba);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(ini, ownerOnly));
    ASSERT_TRUE(profile::writeString(ini, u"S", u"k", u"new"));
    // Qt reports the current user's rights as the User flags, and the test process owns the file,
    // so the expected set is owner-only plus those two.
    EXPECT_EQ(QFile::permissions(ini), ownerOnly | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(ProfileFileTest, AWriteThatWouldPassTheCapLeavesTheFile) {
    QByteArray atTheCap = "[S]\r\nk=5\r\n"_ba;
    // Spaces pad the file to exactly kMostBytes, so replacing 5 by 55 would add one byte and pass
    // the cap.
    atTheCap.append(state_file::kMostBytes - atTheCap.size(), ' ');
    home.writeFile("vek.ini", atTheCap);
    EXPECT_FALSE(profile::writeString(ini, u"S", u"k", u"55"));
    EXPECT_EQ(home.readFile("vek.ini"), atTheCap);
    // The old value still reads back, rather than the default 7.
    EXPECT_EQ(profile::readInt(ini, u"S", u"k", 7), 5u);
}

class ProfileHostileFile : public ProfileFiles, public testing::TestWithParam<HostileFile> {};

// row.readable and row.writable give the outcome expected for the kind of file planted at ini.
TEST_P(ProfileHostileFile, ReadsOnlyAPlainFileAndWritesNoOtherKind) {
    const HostileFile& row = GetParam();
    // The lock file is made first as an ordinary empty file beside the target.
    home.writeFile("vek.ini.lock", {});
    ASSERT_NO_FATAL_FAILURE(row.plant(ini, "[S]\r\nk=5\r\n"_ba));
    // A description of the whole home is taken before any call, to compare against once a write is
    // refused.
    const std::string before = DescribePath(home.path());

    QString text;
    quint32 number = 0;
    // Both reads run inside ReturnsAtOnce, which must report true before their results are
    // checked. An unreadable kind gives the defaults d and 7.
    ASSERT_TRUE(ReturnsAtOnce(
        [&] {
            text = profile::readString(ini, u"S", u"k", u"d", 16);
            number = profile::readInt(ini, u"S", u"k", 7);
        },
        ini));
    EXPECT_EQ(text, row.readable ? u"5"_s : u"d"_s);
    EXPECT_EQ(number, row.readable ? 5u : 7u);

    bool written = false;
    // A writable kind must take the new value 6; any other kind must leave the whole home as it
    // was described before.
    ASSERT_TRUE(ReturnsAtOnce([&] { written = profile::writeString(ini, u"S", u"k", u"6"); }, ini));
    EXPECT_EQ(written, row.writable);
    if (row.writable) {
        EXPECT_EQ(profile::readInt(ini, u"S", u"k", 7), 6u);
    } else {
        EXPECT_EQ(DescribePath(home.path()), before);
    }
}

// Test names come from each HostileFile's name.
INSTANTIATE_TEST_SUITE_P(Kinds, ProfileHostileFile, testing::ValuesIn(HostileFiles()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
