/*
 * Tests for the byte image a minidump is assembled in. Each append is placed at the next offset
 * aligned as asked and returns that offset, with the gap zero-filled, and records can be patched
 * later at a known offset. A string is written as a 32-bit byte length, its UTF-16 units and a
 * two-byte terminator, with invalid UTF-8 replaced by U+FFFD.
 */
#include "platform/crash/MinidumpImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

struct StringCase {
    const char* name;
    std::string utf8;
    std::u16string expected;
};

void PrintTo(const StringCase& c, std::ostream* out) {
    *out << c.name;
}

class MinidumpStringTest : public testing::TestWithParam<StringCase> {};

// Module paths carry the user's folder names, in any script, and sometimes bytes that are
// not UTF-8 at all.
TEST_P(MinidumpStringTest, WritesLengthInBytesThenUtf16ThenATerminator) {
    const StringCase& c = GetParam();
    MinidumpImage image;
    // One byte first, so the string's length field must be padded out to offset 4.
    image.append("x", 1, 1);
    const std::uint32_t rva = image.appendString(c.utf8);
    EXPECT_EQ(rva, 4u);
    const std::vector<std::uint8_t>& bytes = image.bytes();
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + rva, sizeof length);
    EXPECT_EQ(length, c.expected.size() * 2);
    // The length counts only the UTF-16 units: four bytes of length, the units, then the two-byte
    // terminator that is left out of the length.
    ASSERT_EQ(bytes.size(), rva + 4 + length + 2);
    std::u16string units(length / 2, u'\0');
    std::memcpy(units.data(), bytes.data() + rva + 4, length);
    EXPECT_EQ(units, c.expected);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
}

// A character beyond the basic plane becomes a surrogate pair, 4 bytes of length. Each byte of an
// overlong form, a cut-short sequence or an encoded surrogate becomes its own U+FFFD, so two, two
// and three replacements.
INSTANTIATE_TEST_SUITE_P(
    Strings, MinidumpStringTest,
    testing::Values(StringCase{"Ascii", "/usr/lib/libc.so.6", u"/usr/lib/libc.so.6"},
                    StringCase{"Empty", "", u""},
                    StringCase{"Chinese", "/home/\xE7\x8E\xA9\xE5\xAE\xB6/vek", u"/home/\u73A9\u5BB6/vek"},
                    StringCase{"OutsideTheBasicPlaneAsSurrogates", "\xF0\x9F\x8E\xAE", u"\U0001F3AE"},
                    StringCase{"StrayByte", "a\xFFz", u"a\uFFFDz"},
                    StringCase{"OverlongForm", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    StringCase{"SequenceCutShort", "\xE7\x8E", u"\uFFFD\uFFFD"},
                    StringCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

// "abc" lands at 0, and the 8-byte record is aligned to 8, leaving bytes 3 to 7 as zero padding.
// "z" with alignment 16 lands at 16, for 17 bytes in all. The 32-bit overwrite at 8 is
// little-endian, 0xD4 at byte 8 through 0xA1 at byte 11, and it leaves byte 12, part of the record
// holding 7, at zero.
TEST(MinidumpImageLayout, AlignsEachPieceAndFillsInRecordsLater) {
    MinidumpImage image;
    EXPECT_EQ(image.append("abc", 3, 1), 0u);
    EXPECT_EQ(image.appendRecord(std::uint64_t{7}), 8u);
    EXPECT_EQ(image.append("z", 1, 16), 16u);
    image.overwrite(8, std::uint32_t{0xA1B2C3D4});
    const std::vector<std::uint8_t>& bytes = image.bytes();
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[8], 0xD4);
    EXPECT_EQ(bytes[11], 0xA1);
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[16], 'z');
}

}  // namespace
