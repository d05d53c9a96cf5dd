/*
 * Tests conversion between QString and bytes in Windows code pages 936, 1252 and 65001. The tests
 * cover exact round trips, encoding that writes '?' for characters the code page lacks, decoding
 * that puts U+FFFD for each invalid byte, and the ANSI code page chosen from VEK_CODEPAGE.
 * CodePageVariable sets that variable for one scope and restores it in its destructor, so each
 * ANSI test sees only its own value. An unknown code page gives an empty result in either
 * direction, and an unset or unusable VEK_CODEPAGE falls back to 936.
 */
#include "platform/codepage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets VEK_CODEPAGE (or removes it for a null value) and puts the old value back after.
class CodePageVariable {
public:
    // m_saved is read before set() runs, so the destructor puts back the value from before this
    // object. An absent variable is read as a null QByteArray, which set() turns back into
    // removing the variable.
    explicit CodePageVariable(const QByteArray& value) : m_saved(qgetenv("VEK_CODEPAGE")) { set(value); }
    ~CodePageVariable() { set(m_saved); }
    // Copying is deleted so that only one object restores each saved value.
    CodePageVariable(const CodePageVariable&) = delete;
    CodePageVariable& operator=(const CodePageVariable&) = delete;

private:
    static void set(const QByteArray& value) {
        // Null and empty differ here. The Empty row passes ""_ba, which sets the variable to an
        // empty value, while Unset passes QByteArray(), which removes it.
        if (value.isNull()) {
            qunsetenv("VEK_CODEPAGE");
        } else {
            qputenv("VEK_CODEPAGE", value);
        }
    }
    QByteArray m_saved;
};

// Each row must convert exactly in both directions, so its text must be representable in its code
// page. Cases that lose information go in Lossy instead.
struct RoundTrip {
    const char* name;
    int codePage;
    QString text;
    QByteArray bytes;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

// GbkLongerThanOneBuffer turns 5000 characters into 10000 bytes and back again.
// Utf8WithSurrogatePair checks that a character outside the BMP, held as two UTF-16 units, becomes
// one four-byte UTF-8 sequence.
TEST_P(CodePageRoundTrip, ConvertsBothWays) {
    const RoundTrip& row = GetParam();
    EXPECT_EQ(codepage::fromUnicode(row.text, row.codePage), row.bytes);
    EXPECT_EQ(codepage::toUnicode(row.bytes, row.codePage), row.text);
}

INSTANTIATE_TEST_SUITE_P(Windows, CodePageRoundTrip,
                         testing::Values(RoundTrip{"GbkChinese", 936, u"a中文"_s, "a\xd6\xd0\xce\xc4"_ba},
                                         RoundTrip{"GbkEuroIsTheWindowsOne", 936, u"€"_s, "\x80"_ba},
                                         RoundTrip{"GbkPinyinLetter", 936, u"é"_s, "\xa8\xa6"_ba},
                                         RoundTrip{"GbkLongerThanOneBuffer", 936, QString(5000, u'中'),
                                                   "\xd6\xd0"_ba.repeated(5000)},
                                         RoundTrip{"Latin1252", 1252, u"café"_s, "caf\xe9"_ba},
                                         RoundTrip{"Utf8WithSurrogatePair", 65001, u"é中😀"_s,
                                                   "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"_ba}),
                         [](const auto& info) { return info.param.name; });

// Same shape as RoundTrip, but each row is checked in one direction only, because the conversion
// is not reversible.
struct Lossy {
    const char* name;
    int codePage;
    QString text;
    QByteArray bytes;
};

class CodePageFromUnicode : public testing::TestWithParam<Lossy> {};

// A surrogate pair is one character and gives one '?', so a😀b becomes a?b. A lone surrogate also
// gives '?', even in 65001, where every real character fits. QByteArray compares by content, so
// the UnknownCodePage row accepts any empty result.
TEST_P(CodePageFromUnicode, MarksWhatTheCodePageLacks) {
    EXPECT_EQ(codepage::fromUnicode(GetParam().text, GetParam().codePage), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Windows, CodePageFromUnicode,
                         testing::Values(Lossy{"ChineseIn1252", 1252, u"a中b"_s, "a?b"_ba},
                                         Lossy{"HeartIn936", 936, u"Unicode❤︎"_s, "Unicode??"_ba},
                                         Lossy{"SurrogatePairIsOneCharacter", 936, u"a😀b"_s, "a?b"_ba},
                                         Lossy{"LoneSurrogate", 65001, u"a"_s + QChar(0xd800) + u"b"_s,
                                               "a?b"_ba},
                                         Lossy{"UnknownCodePage", 12345, u"a"_s, QByteArray()}),
                         [](const auto& info) { return info.param.name; });

class CodePageToUnicode : public testing::TestWithParam<Lossy> {};

// GbkLeadWithoutTrail keeps the space after \x81, so a lead byte with a bad trail byte swallows
// only itself. The _ba literal keeps its full length, so NulKept passes three bytes and the zero
// byte must decode as a character.
TEST_P(CodePageToUnicode, ReplacesEveryInvalidByte) {
    EXPECT_EQ(codepage::toUnicode(GetParam().bytes, GetParam().codePage), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Windows, CodePageToUnicode,
                         testing::Values(Lossy{"GbkLeadWithoutTrail", 936, u"a\ufffd b"_s, "a\x81 b"_ba},
                                         Lossy{"GbkCutShort", 936, u"a\ufffd"_s, "a\x81"_ba},
                                         Lossy{"GbkNeverUsedByte", 936, u"\ufffdx"_s, "\xffx"_ba},
                                         Lossy{"Utf8Invalid", 65001, u"\ufffd\ufffdok"_s, "\xff\xfeok"_ba},
                                         Lossy{"NulKept", 936, u"a"_s + QChar(0) + u"b"_s, "a\0b"_ba},
                                         Lossy{"UnknownCodePage", 12345, QString(), "a"_ba}),
                         [](const auto& info) { return info.param.name; });

struct Variable {
    const char* name;
    QByteArray value;
    int codePage;
};

class AnsiCodePage : public testing::TestWithParam<Variable> {};

// The variable is set before ansiCodePage() is called and restored when the test body ends.
TEST_P(AnsiCodePage, FollowsVekCodepageWhenUsable) {
    const CodePageVariable variable(GetParam().value);
    EXPECT_EQ(codepage::ansiCodePage(), GetParam().codePage);
}

// Only a plain decimal number that the converter knows and that is ASCII-based is taken. Empty
// values, text, suffixes, signs, 12345 and 37 all fall back to 936.
INSTANTIATE_TEST_SUITE_P(
    Environment, AnsiCodePage,
    testing::Values(Variable{"Unset", QByteArray(), 936}, Variable{"Empty", ""_ba, 936},
                    Variable{"Western", "1252"_ba, 1252}, Variable{"Utf8", "65001"_ba, 65001},
                    Variable{"Garbage", "cp1252"_ba, 936}, Variable{"TrailingGarbage", "1252x"_ba, 936},
                    Variable{"Negative", "-1252"_ba, 936}, Variable{"UnknownToIconv", "12345"_ba, 936},
                    Variable{"NotAsciiBased", "37"_ba, 936}),
    [](const auto& info) { return info.param.name; });

// Inside the inner scope VEK_CODEPAGE is removed, so toAnsi and fromAnsi use 936. Once the scope
// closes, the old value is restored before 1252 is set, and under 1252 中 has no byte and becomes
// '?'.
TEST(AnsiConversion, UsesTheAnsiCodePage) {
    {
        const CodePageVariable variable{QByteArray()};
        EXPECT_EQ(codepage::toAnsi(u"中"), "\xd6\xd0"_ba);
        EXPECT_EQ(codepage::fromAnsi("\xd6\xd0"_ba), u"中"_s);
    }
    const CodePageVariable variable("1252"_ba);
    EXPECT_EQ(codepage::toAnsi(u"é中"), "\xe9?"_ba);
    EXPECT_EQ(codepage::fromAnsi("\xe9"_ba), u"é"_s);
}

}  // namespace
