/*
 * Tests CompareDottedNumbers, which compares texts of separated numbers and returns an optional
 * difference, and the date formatters. The table checks only the sign of each result, with Refused
 * for an empty optional; a separate test checks exact differences.
 */
#include "Dates.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

enum class Sign { Negative, Zero, Positive, Refused };

struct DottedCase {
    const char* name;
    const char16_t* a;  // nullptr: missing
    const char16_t* b;
    Sign expected;
};

Sign signOf(std::optional<int> result) {
    if (!result) {
        return Sign::Refused;
    }
    return *result < 0 ? Sign::Negative : (*result == 0 ? Sign::Zero : Sign::Positive);
}

// A null pointer gives a null view, which the table uses for a missing text; u"" counts as a
// present text, as the EmptyIsPresent row shows.
QStringView view(const char16_t* text) {
    return text ? QStringView(text) : QStringView();
}

class CompareDottedNumbersTest : public testing::TestWithParam<DottedCase> {};

TEST_P(CompareDottedNumbersTest, ComparesNumberByNumber) {
    const DottedCase& row = GetParam();
    EXPECT_EQ(signOf(CompareDottedNumbers(view(row.a), view(row.b), u'-')), row.expected);
}

// The pairs of rows set the limits: a text of 16 characters is refused and one of 15 accepted, and
// a number of eight digits is refused and one of seven accepted, in either argument.
const DottedCase kCases[] = {
    {"LeadingZerosEqual", u"2024-03-07", u"2024-3-7", Sign::Zero},
    {"LaterDay", u"2024-03-08", u"2024-03-07", Sign::Positive},
    {"YearOnlyAgainstDate", u"2024", u"2024-01-01", Sign::Negative},
    {"DateAgainstYearOnly", u"2024-01-01", u"2024", Sign::Positive},
    {"NeitherHasSeparator", u"2025", u"2024", Sign::Zero},
    {"EarlierYear", u"2023-12-31", u"2024-01-01", Sign::Negative},
    {"LaterMonth", u"2024-04-01", u"2024-03-31", Sign::Positive},
    {"SecondSeparatorMissingInB", u"2024-03-07", u"2024-03", Sign::Positive},
    {"SecondSeparatorMissingInA", u"2024-03", u"2024-03-07", Sign::Negative},
    {"TwoNumbersEachStopAfterFirst", u"2024-03", u"2024-09", Sign::Zero},
    {"CutAtFirstBlank", u"2024-03-07 ignored-9", u"2024-03-07", Sign::Zero},
    {"RemainderReadAsNumber", u"2024-03-07-99", u"2024-03-07", Sign::Zero},
    {"BothMissing", nullptr, nullptr, Sign::Zero},
    {"AMissing", nullptr, u"2024-01-01", Sign::Negative},
    {"BMissing", u"2024-01-01", nullptr, Sign::Positive},
    {"EmptyIsPresent", u"", nullptr, Sign::Positive},
    {"SixteenCharsRefused", u"2024-03-07-12345", u"2024-03-07", Sign::Refused},
    {"FifteenCharsAccepted", u"2024-03-07-1234", u"2024-03-07", Sign::Zero},
    {"EightDigitsRefused", u"20240307-1-1", u"2024-1-1", Sign::Refused},
    {"SevenDigitsAccepted", u"2024030-1-1", u"2024-1-1", Sign::Positive},
    {"OverLongInBRefused", u"2024-1-1", u"2024-01-01-00000001", Sign::Refused},
    {"NegativeNumbers", u"-5-1-1", u"3-1-1", Sign::Negative},
};

// Names each instance after its row, so a failure reads as LaterDay rather than as an index.
INSTANTIATE_TEST_SUITE_P(Texts, CompareDottedNumbersTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareDottedNumbers, ResultIsTheFirstUnequalDifference) {
    // The first unequal pair decides: 8 − 7 = 1, 2020 − 2024 = −4, and with '.' as the separator 1
    // − 4 = −3.
    EXPECT_EQ(CompareDottedNumbers(u"2024-03-08", u"2024-03-07", u'-'), 1);
    EXPECT_EQ(CompareDottedNumbers(u"2020-1-1", u"2024-1-1", u'-'), -4);
    EXPECT_EQ(CompareDottedNumbers(u"3.0.1", u"3.0.4", u'.'), -3);
}

TEST(DateFormats, PadToFixedWidths) {
    EXPECT_EQ(FormatLocalDate(QDate(2024, 3, 7), true), "2024-03-07");
    EXPECT_EQ(FormatLocalDate(QDate(2024, 3, 7), false), "2024-03");
    // No date means today's, padded to the same fixed widths.
    EXPECT_EQ(FormatLocalDate(std::nullopt, true), QDate::currentDate().toString("yyyy-MM-dd"));
    // Late evening west of Greenwich is already the next day in UTC.
    const QDateTime evening(QDate(2024, 12, 31), QTime(23, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(FormatUtcDay(evening), "20250101");
}

}  // namespace
