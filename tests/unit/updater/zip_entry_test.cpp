/*
 * Table-driven checks of how a stored ZIP entry becomes a file to unpack. Its raw name is decoded
 * as UTF-8, or as GBK where it is not valid UTF-8, then stripped of drives, leading separators and
 * climbing parts. Its bytes are scanned for control characters. Its host byte and external
 * attributes yield Windows attributes, a folder test and Unix permission bits. An empty decoded
 * name means the entry names nothing inside the unpacking folder. Each table names its rows, and
 * gtest uses those names for the cases.
 */
#include "ZipEntry.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A stored name and the name expected after decoding and cleaning; an empty QString means the name
// is refused.
struct NameCase {
    const char* name;
    QByteArray stored;
    QString expected;
};

class ZipEntryNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ZipEntryNameTest, DecodesAndCleans) {
    EXPECT_EQ(ZipEntryName(GetParam().stored), GetParam().expected);
}

// The drive goes first, then leading separators of either kind, then each ".." together with the
// part before it. So "C:..\\..\\x" becomes "x", and a name ending at or above the unpacking folder
// becomes empty. Backslashes stay as written. The 260 limit counts decoded characters, not bytes:
// 260 three-byte characters (780 bytes) still pass.
INSTANTIATE_TEST_SUITE_P(
    Names, ZipEntryNameTest,
    testing::Values(NameCase{"Plain", "readme.txt"_ba, u"readme.txt"_s},
                    NameCase{"KeepsBackslashes", "data\\maps\\a.bin"_ba, u"data\\maps\\a.bin"_s},
                    NameCase{"Utf8", "\xe4\xb8\xad\\\xc3\xa9.txt"_ba, u"中\\é.txt"_s},
                    NameCase{"GbkIsNotUtf8", "\xc4\xe3\xba\xc3.txt"_ba, u"你好.txt"_s},
                    NameCase{"Utf8EndingInsideASequenceIsGbk", "a\xe4\xb8"_ba, u"a涓"_s},
                    NameCase{"LoneContinuationByteIsGbk",
                             "\x80"
                             "abc"_ba,
                             u"€abc"_s},
                    NameCase{"ByteFeIsGbk", "\xc3\xa9\xfe"_ba, u"茅"_s + QChar(0xfffd)},
                    NameCase{"DriveDropped", "C:\\games\\x.dll"_ba, u"games\\x.dll"_s},
                    NameCase{"DriveWithSlashDropped", "d:/x.dll"_ba, u"x.dll"_s},
                    NameCase{"LeadingBackslashes", "\\\\x.dll"_ba, u"x.dll"_s},
                    NameCase{"LeadingSlashes", "//x.dll"_ba, u"x.dll"_s},
                    NameCase{"BackslashClimb", "a\\..\\b.dll"_ba, u"b.dll"_s},
                    NameCase{"BackslashDotDotSlash", "a\\../b.dll"_ba, u"b.dll"_s},
                    NameCase{"SlashClimb", "a/../b.dll"_ba, u"b.dll"_s},
                    NameCase{"SlashDotDotBackslash", "a/..\\b.dll"_ba, u"b.dll"_s},
                    NameCase{"OverlappingClimbs", "a/..\\..\\x"_ba, u"x"_s},
                    NameCase{"RepeatedClimbs", "..\\..\\x"_ba, u"x"_s},
                    NameCase{"ClimbAfterDrive", "C:..\\..\\x"_ba, u"x"_s},
                    NameCase{"EverythingAtOnce", "C:\\/..\\a\\..\\../x"_ba, u"x"_s},
                    NameCase{"LeadingDotDotSlash", "../x"_ba, u"x"_s},
                    NameCase{"ExactlyDotDot", ".."_ba, QString()},
                    NameCase{"DotDotSeparatorOnly", "..\\"_ba, QString()},
                    // The folder above the unpacking folder, named through "." (found by fuzzing).
                    NameCase{"EndsClimbingAfterADot", ".\\.."_ba, QString()},
                    NameCase{"EndsClimbingWithASlash", "a/./.."_ba, QString()},
                    NameCase{"DotsInANameStay", "a..b\\...\\c"_ba, u"a..b\\...\\c"_s},
                    NameCase{"Empty", ""_ba, QString()},
                    NameCase{"At260Characters", QByteArray(260, 'n'), QString(260, u'n')},
                    NameCase{"Over260Characters", QByteArray(261, 'n'), QString()},
                    NameCase{"Over260BytesBut260Characters", "\xe4\xb8\xad"_ba.repeated(260),
                             QString(260, u'中')}),
    [](const auto& info) { return info.param.name; });

// A raw name, and whether any of its bytes counts as a control character.
struct ControlCase {
    const char* name;
    QByteArray stored;
    bool control;
};

class ZipEntryControlTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ZipEntryControlTest, FindsControlCharacters) {
    EXPECT_EQ(HasControlCharacter(GetParam().stored), GetParam().control);
}

// Bytes 0x00 to 0x1f and 0x7f count as control characters. A blank, a tilde and the high bytes of
// UTF-8 and GBK names do not. A NUL anywhere counts, including one that a C string would treat as
// the end.
INSTANTIATE_TEST_SUITE_P(Names, ZipEntryControlTest,
                         testing::Values(ControlCase{"Plain", "data\\maps\\a.bin"_ba, false},
                                         ControlCase{"NulClimbs", QByteArray("..\0/..\0/x", 10), true},
                                         ControlCase{"NulAtTheEnd", QByteArray("x.dll\0", 6), true},
                                         ControlCase{"Tab", "a\tb"_ba, true},
                                         ControlCase{"CarriageReturn", "a.dll\r"_ba, true},
                                         ControlCase{"Unit1F", "a\x1f"_ba, true},
                                         ControlCase{"Delete", "a\x7f"_ba, true},
                                         ControlCase{"BlankAndTilde", "a b~"_ba, false},
                                         ControlCase{"Utf8", "\xe4\xb8\xad.txt"_ba, false},
                                         // GBK's second bytes start at 0x40.
                                         ControlCase{"Gbk", "\xc4\xe3\xba\xc3\x81\x40.txt"_ba, false}),
                         [](const auto& info) { return info.param.name; });

// Windows attribute bits, in which 0x10 marks a directory.
struct FolderCase {
    const char* name;
    QString entry;
    unsigned attributes;
    bool folder;
};

class ZipEntryFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ZipEntryFolderTest, TellsFolders) {
    EXPECT_EQ(IsFolderEntry(GetParam().entry, GetParam().attributes), GetParam().folder);
}

// An entry is a folder when the 0x10 bit is set, whatever else is set, or when its name ends in
// either separator. A separator inside the name does not count.
INSTANTIATE_TEST_SUITE_P(Entries, ZipEntryFolderTest,
                         testing::Values(FolderCase{"ExactlyDirectory", u"a"_s, 0x10, true},
                                         FolderCase{"DirectoryAndArchive", u"a"_s, 0x30, true},
                                         FolderCase{"ReadOnlyDirectory", u"a"_s, 0x31, true},
                                         FolderCase{"File", u"a"_s, 0x20, false},
                                         FolderCase{"NoAttributes", u"a"_s, 0, false},
                                         FolderCase{"TrailingBackslash", u"a\\"_s, 0x20, true},
                                         FolderCase{"TrailingSlash", u"a/"_s, 0x20, true},
                                         FolderCase{"SeparatorInside", u"a\\b"_s, 0x20, false}),
                         [](const auto& info) { return info.param.name; });

// versionMadeBy carries the host system in its high byte; external is the 32-bit external
// attribute field.
struct AttributeCase {
    const char* name;
    unsigned versionMadeBy;
    unsigned external;
    unsigned expected;
};

class ZipEntryAttributesTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(ZipEntryAttributesTest, CombinesWindowsAttributes) {
    EXPECT_EQ(ZipEntryAttributes(GetParam().versionMadeBy, GetParam().external), GetParam().expected);
}

// Host 3 in the high byte of "version made by", which the ZIP format assigns to Unix.
constexpr unsigned kUnix = 3u << 8;

// For the FAT-like hosts shown, the low byte is kept, masked to 0x37 (read-only, hidden, system,
// directory and archive). Hosts 3, 10 and 19 instead read the Unix mode in the high 16 bits: 0x20
// for a file or 0x30 for a folder, plus 0x01 without owner write. For example, 040555 gives 0x31,
// and no mode at all gives 0x21.
INSTANTIATE_TEST_SUITE_P(Hosts, ZipEntryAttributesTest,
                         testing::Values(AttributeCase{"FatFolder", 0x0014, 0x10, 0x10},
                                         AttributeCase{"FatFolderWithArchive", 0x0014, 0x30, 0x30},
                                         AttributeCase{"FatFileAllBits", 0x0014, 0xffff'ffff, 0x37},
                                         AttributeCase{"Host7Folder", 0x0714, 0x10, 0x10},
                                         AttributeCase{"Host11Folder", 0x0b14, 0x10, 0x10},
                                         AttributeCase{"Host14ReadOnlyFile", 0x0e14, 0x21, 0x21},
                                         AttributeCase{"UnixFolder", kUnix, 040755u << 16 | 0x10, 0x30},
                                         AttributeCase{"UnixReadOnlyFolder", kUnix, 040555u << 16, 0x31},
                                         AttributeCase{"UnixFile", kUnix, 0100644u << 16, 0x20},
                                         AttributeCase{"UnixReadOnlyFile", kUnix, 0100444u << 16, 0x21},
                                         AttributeCase{"UnixIgnoresTheLowByte", kUnix, 0x10, 0x21},
                                         AttributeCase{"Host10ReadsAsUnix", 0x0a14, 0x10, 0x21},
                                         AttributeCase{"Host19ReadsAsUnix", 0x1314, 040755u << 16, 0x30}),
                         [](const auto& info) { return info.param.name; });

// Same fields as AttributeCase; expected holds permission bits only.
struct ModeCase {
    const char* name;
    unsigned versionMadeBy;
    unsigned external;
    unsigned expected;
};

class ZipEntryModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ZipEntryModeTest, GivesPermissionBits) {
    EXPECT_EQ(ZipEntryMode(GetParam().versionMadeBy, GetParam().external), GetParam().expected);
}

// For a Unix host, only the 0777 bits survive, with owner write added where missing: 0444 becomes
// 0644. Set-user-ID and file-type bits are dropped. A symbolic link, a missing mode or a non-Unix
// host gives 0644.
INSTANTIATE_TEST_SUITE_P(Modes, ZipEntryModeTest,
                         testing::Values(ModeCase{"Program", kUnix, 0100755u << 16, 0755},
                                         ModeCase{"Plain", kUnix, 0100644u << 16, 0644},
                                         ModeCase{"ReadOnlyStaysWritableForTheOwner", kUnix, 0100444u << 16,
                                                  0644},
                                         ModeCase{"OwnerOnly", kUnix, 0100700u << 16, 0700},
                                         ModeCase{"PermissionsWithoutType", kUnix, 0750u << 16, 0750},
                                         ModeCase{"SetUserIdDropped", kUnix, 0104755u << 16, 0755},
                                         ModeCase{"LinkIsNotRunnable", kUnix, 0120777u << 16, 0644},
                                         ModeCase{"NoMode", kUnix, 0, 0644},
                                         ModeCase{"WindowsHostHasNoMode", 0x0014, 0100755u << 16, 0644}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
