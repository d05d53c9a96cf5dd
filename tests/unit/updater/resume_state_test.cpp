/*
 * Round-trips a resume state through its text form and checks that the parser refuses every
 * altered text. Then it checks how a validator is chosen from an entity tag and a date, and which
 * Content-Range values are accepted.
 */
#include "ResumeState.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

TEST(ResumeState, ReadsBackWhatItWrites) {
    // The three fields: 32 bytes that the text writes as hex digits, a size, and a quoted
    // validator.
    const ResumeState state{QByteArray(32, '\x5a'), 1234567, "\"abc-1\""};
    EXPECT_EQ(ParseResumeState(ResumeStateText(state)), state);
}

TEST(ResumeState, RefusesAnythingElse) {
    // Each altered copy breaks one rule: empty text, a lost last character, an unknown extra line,
    // a negative or non-numeric size, an odd number of hex digits, an empty validator, or a
    // renamed key.
    const QByteArray good = ResumeStateText({QByteArray(32, '\x5a'), 10, "\"v1\""});
    for (const QByteArray& text :
         {QByteArray(), good.chopped(1), good + "extra=1\n", QByteArray(good).replace("size=10", "size=-10"),
          QByteArray(good).replace("size=10", "size=1x"), QByteArray(good).replace("5a5a", "5a5"),
          // A line break in the validator would end the header line it goes back in.
          QByteArray(good).replace("\"v1\"", "\"v1\"\r"), QByteArray(good).replace("\"v1\"", ""),
          QByteArray(good).replace("validator", "etag")}) {
        EXPECT_FALSE(ParseResumeState(text)) << text.toStdString();
    }
}

TEST(ResumeState, ValidatorIsAStrongETagElseTheDate) {
    const QByteArray date = "Tue, 15 Dec 2026 20:00:00 GMT";
    EXPECT_EQ(ValidatorOf("\"abc\"", date), "\"abc\"");
    // A weak one may not be sent back in If-Range.
    EXPECT_EQ(ValidatorOf("W/\"abc\"", date), date);
    EXPECT_EQ(ValidatorOf("abc", date), date);
    EXPECT_EQ(ValidatorOf({}, date), date);
    // With neither value usable, and with both holding line breaks on the next line, the validator
    // is empty.
    EXPECT_EQ(ValidatorOf({}, {}), QByteArray());
    EXPECT_EQ(ValidatorOf("\"a\nb\"", "x\ry"), QByteArray());
}

// Accepted only as whole bytes with first ≤ last < the given length, and a length that fits a
// quint64; 99999999999999999999 exceeds 2^64 − 1.
TEST(ContentRange, OnlyAWholeByteRangeWithinItsLength) {
    struct {
        QByteArray value;
        std::optional<std::tuple<quint64, quint64, quint64>> range;
    } const cases[] = {
        {"bytes 100-999/1000", std::tuple<quint64, quint64, quint64>{100, 999, 1000}},
        {"bytes 0-0/1", std::tuple<quint64, quint64, quint64>{0, 0, 1}},
        {"bytes 100-999/*", std::nullopt},
        {"bytes */1000", std::nullopt},
        {"bytes 100-1000/1000", std::nullopt},
        {"bytes 999-100/1000", std::nullopt},
        {"bytes -5-999/1000", std::nullopt},
        {"items 100-999/1000", std::nullopt},
        {"bytes 100-999/99999999999999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<ContentRange> range = ParseContentRange(c.value);
        // ASSERT stops the loop at the first mismatch, so rows after a failing one go unchecked.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.value.toStdString();
        if (range) {
            EXPECT_EQ(std::tuple(range->first, range->last, range->complete), *c.range);
        }
    }
}

}  // namespace
