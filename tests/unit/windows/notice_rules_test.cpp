/*
 * Tests reading a fetched notice text: its seven pipe-separated fields, their length limits, the
 * expiry check against a given day and the check against a remembered dismissal. It also covers
 * the helpers for the record text, the layout choice and the shortened body text.
 */
#include "NoticeRules.h"

#include <gtest/gtest.h>

// Declared globally, beside QString itself, so argument-dependent lookup finds it and failures
// print strings as quoted text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A fixed day, so that expiry checks never depend on the clock.
const QDate kToday(2024, 3, 7);

// Builds seven fields with six separators; only the expiry varies.
QString noticeExpiring(const QString& expiry) {
    return "n1|" + expiry + "|Title|http://h/l|Body|http://h/p.jpg|0";
}

struct ExpiryCase {
    const char* name;
    const char16_t* expiry;
    NoticeCheck check;
};

void PrintTo(const ExpiryCase& row, std::ostream* out) {
    *out << row.name;
}

class NoticeExpiryTest : public testing::TestWithParam<ExpiryCase> {};

TEST_P(NoticeExpiryTest, ShownUpToAndIncludingItsLastDay) {
    const QString expiry = QString::fromUtf16(GetParam().expiry);
    EXPECT_EQ(ReadNotice(noticeExpiring(expiry), {}, kToday).check, GetParam().check);
}

// A notice stays valid through its expiry day and on any earlier day. Dates without leading zeros
// parse, but a date without dashes or an empty one counts as expired.
INSTANTIATE_TEST_SUITE_P(Dates, NoticeExpiryTest,
                         testing::Values(ExpiryCase{"Today", u"2024-03-07", NoticeCheck::Valid},
                                         ExpiryCase{"TodayWithoutZeros", u"2024-3-7", NoticeCheck::Valid},
                                         ExpiryCase{"Tomorrow", u"2024-03-08", NoticeCheck::Valid},
                                         ExpiryCase{"NextYear", u"2025-01-01", NoticeCheck::Valid},
                                         ExpiryCase{"Yesterday", u"2024-03-06", NoticeCheck::Expired},
                                         ExpiryCase{"LastMonth", u"2024-02-29", NoticeCheck::Expired},
                                         ExpiryCase{"WithoutDash", u"20240307", NoticeCheck::Expired},
                                         ExpiryCase{"Empty", u"", NoticeCheck::Expired},
                                         // No comparison at all is no promise that the notice is current.
                                         ExpiryCase{"NumberTooLong", u"99999999-12-31",
                                                    NoticeCheck::Expired}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields are id, expiry, title, link, text, picture and repeat, and anything after the seventh
// field is ignored. Repeat is the leading number of its field: an empty field gives 0 and " -3x"
// gives -3.
TEST(ReadNotice, TakesTheSevenFieldsTheLastAsALeadingNumber) {
    const NoticeReading reading =
        ReadNotice(u"id-7|2024-03-07|新服开启|https://h/news|正文|http://h/p.png|2|more|\r\n", {}, kToday);
    ASSERT_EQ(reading.check, NoticeCheck::Valid);
    EXPECT_EQ(reading.notice.id, u"id-7");
    EXPECT_EQ(reading.notice.expiry, u"2024-03-07");
    EXPECT_EQ(reading.notice.title, u"新服开启");
    EXPECT_EQ(reading.notice.link, u"https://h/news");
    EXPECT_EQ(reading.notice.text, u"正文");
    EXPECT_EQ(reading.notice.picture, u"http://h/p.png");
    EXPECT_EQ(reading.notice.repeat, 2);

    EXPECT_EQ(ReadNotice(u"a|2024-03-07|||||", {}, kToday).notice.repeat, 0);
    EXPECT_EQ(ReadNotice(u"a|2024-03-07||||| -3x", {}, kToday).notice.repeat, -3);
}

TEST(ReadNotice, CutsEachFieldToItsLimit) {
    const QString longText(600, u'x');
    const QString text = QString(40, u'i') + "|2024-03-07" + QString(20, u' ') + '|' + QString(70, u't') +
                         '|' + longText + '|' + longText + '|' + longText + "|1";
    const NoticeReading reading = ReadNotice(text, {}, kToday);
    ASSERT_EQ(reading.check, NoticeCheck::Valid);
    // The id is cut to 31 characters, the title to 63, and link, text and picture to 511 each. The
    // expiry keeps 15 of its 30 characters (the ten date characters and five blanks) and still
    // checks as valid.
    EXPECT_EQ(reading.notice.id.size(), 31);
    EXPECT_EQ(reading.notice.expiry, u"2024-03-07     ");
    EXPECT_EQ(reading.notice.title.size(), 63);
    EXPECT_EQ(reading.notice.link.size(), 511);
    EXPECT_EQ(reading.notice.text.size(), 511);
    EXPECT_EQ(reading.notice.picture.size(), 511);
    EXPECT_EQ(reading.notice.repeat, 1);
}

// Six separators are needed. Five give MissingSeparator even with text around them, and six with
// an empty repeat field are enough.
TEST(ReadNotice, RefusesEmptyTextsAndMissingSeparators) {
    EXPECT_EQ(ReadNotice(u"", {}, kToday).check, NoticeCheck::NoText);
    EXPECT_EQ(ReadNotice(u"just words", {}, kToday).check, NoticeCheck::MissingSeparator);
    EXPECT_EQ(ReadNotice(u"a|2024-03-07|t|l|x|0", {}, kToday).check, NoticeCheck::MissingSeparator);
    EXPECT_EQ(ReadNotice(u"a|2024-03-07|t|l|x|p|", {}, kToday).check, NoticeCheck::Valid);
}

// remembered holds a stored record and its showing flag.
struct DismissedCase {
    const char* name;
    const char16_t* fetched;
    RememberedNotice remembered;
    NoticeCheck check;
};

void PrintTo(const DismissedCase& row, std::ostream* out) {
    *out << row.name;
}

class NoticeDismissedTest : public testing::TestWithParam<DismissedCase> {};

// A notice is dismissed only when the remembered record occurs within the fetched text and the
// flag is "0". A flag of "1", or no answer at all, leaves the notice valid.
TEST_P(NoticeDismissedTest, OnlyTheSameTextWithShowingOff) {
    EXPECT_EQ(ReadNotice(GetParam().fetched, GetParam().remembered, kToday).check, GetParam().check);
}

const char16_t* const kSame = u"n1|2024-03-07|T|http://h/l|B||0";

INSTANTIATE_TEST_SUITE_P(
    Remembered, NoticeDismissedTest,
    testing::Values(
        DismissedCase{"SameDismissed", kSame, {QString::fromUtf16(kSame), "0"}, NoticeCheck::Dismissed},
        DismissedCase{"SameStillShowing", kSame, {QString::fromUtf16(kSame), "1"}, NoticeCheck::Valid},
        DismissedCase{"SameNeverAnswered", kSame, {QString::fromUtf16(kSame), ""}, NoticeCheck::Valid},
        DismissedCase{"NewIdentifier",
                      u"n2|2024-03-07|T|http://h/l|B||0",
                      {QString::fromUtf16(kSame), "0"},
                      NoticeCheck::Valid},
        DismissedCase{"NothingRemembered", kSame, {"", "0"}, NoticeCheck::Valid},
        // The record is any part of the text: a notice that only grew stays dismissed.
        DismissedCase{"RecordWithin",
                      u"n1|2024-03-07|T|http://h/l|B||0|extra",
                      {QString::fromUtf16(kSame), "0"},
                      NoticeCheck::Dismissed},
        // Stored with its line end as a blank, read back with the blank trimmed.
        DismissedCase{"LineEndsOnTheWire",
                      u"n1|2024-03-07|T|http://h/l|B\r\nC||0\r\n",
                      {"n1|2024-03-07|T|http://h/l|B  C||0", "0"},
                      NoticeCheck::Dismissed}),
    [](const auto& info) { return std::string(info.param.name); });

// Each \r and each \n becomes one blank, so "\r\n" turns into two blanks.
TEST(NoticeRecord, TurnsLineBreaksIntoBlanks) {
    EXPECT_EQ(NoticeRecord(u"a|b\r\nc\n"), u"a|b  c ");
}

// Builds a notice with only its text and picture set.
NoticeLayout layoutWith(const QString& text, const QString& picture) {
    Notice notice;
    notice.text = text;
    notice.picture = picture;
    return LayoutOf(notice);
}

// A picture selects a picture layout, with the text or alone. Without a picture the text layout is
// used, even when the text is empty.
TEST(LayoutOf, PictureAndTextDecide) {
    EXPECT_EQ(layoutWith("", "http://h/p"), NoticeLayout::PictureOnly);
    EXPECT_EQ(layoutWith("t", "http://h/p"), NoticeLayout::PictureAndText);
    EXPECT_EQ(layoutWith("t", ""), NoticeLayout::TextOnly);
    EXPECT_EQ(layoutWith("", ""), NoticeLayout::TextOnly);
}

// "..." is appended even when nothing is cut. Under the picture limit sixty characters keep 54;
// under the text limit 120 keep 71.
TEST(ShownNoticeText, CutsAndAlwaysEndsInDots) {
    EXPECT_EQ(ShownNoticeText(QStringLiteral("0123456789"), kPictureLayoutTextChars), u"0123456789...");
    const QString sixty(60, u'字');
    EXPECT_EQ(ShownNoticeText(sixty, kPictureLayoutTextChars), QString(54, u'字') + "...");
    EXPECT_EQ(ShownNoticeText(sixty + sixty, kTextLayoutTextChars), QString(71, u'字') + "...");
    EXPECT_EQ(ShownNoticeText({}, kTextLayoutTextChars), u"...");
}

}  // namespace
