// The notice pop-up's three layouts, its picture, and the notices it refuses.
#include "NoticeFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// Googletest printers, so failures show a QString as quoted text and a QRect as "x,y wxh".
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace {

// Pixels of this colour are cut out of the picture-only window's mask, as the magenta test below
// checks.
constexpr QRgb kMagenta = 0xFF00FF;
// A colour that stays visible; the served picture reads kBlue at (10,10) in the first test.
constexpr QRgb kBlue = 0x2050C0;

QRgb rgbAt(const QImage& image, QPoint at) {
    // QImage::pixel returns ARGB; dropping the alpha byte lets results compare with the 24-bit
    // constants above.
    return image.pixel(at) & 0xFFFFFF;
}

TEST_F(NoticeTest, ShowsTodaysNoticeAtTheWorkAreasCornerAndRemembersIt) {
    const QByteArray file = notice(QStringLiteral("新服今日开启"), pictureAddress());
    serve(file);
    const auto dialog = open();
    ASSERT_EQ(dialog->Check(), NoticeCheck::Valid);
    EXPECT_TRUE(dialog->isVisible());
    // The window's bottom-right corner must match the primary screen's available geometry, so the
    // notice sits flush in the work area's corner.
    EXPECT_EQ(dialog->geometry().bottomRight(),
              QGuiApplication::primaryScreen()->availableGeometry().bottomRight());
    EXPECT_EQ(dialog->m_title.Text(), kTitle);
    // The short body is kept whole and gets "..." appended all the same.
    EXPECT_EQ(dialog->m_content.Text(), QStringLiteral("新服今日开启..."));

    // The whole served answer, converted with codepage::fromAnsi, is stored as the notice record
    // that later opens are checked against.
    EXPECT_EQ(stored(settings::program::kNoticeRecord), codepage::fromAnsi(file));
    EXPECT_EQ(enabled(), u"1");
    EXPECT_EQ(rgbAt(dialog->m_pic.Picture(), {10, 10}), kBlue);
    // The picture is written to pictureFile() as well as shown.
    EXPECT_TRUE(QFile::exists(pictureFile()));
}

// One row per layout: the text and picture the notice carries, the layout and window size that
// must follow, and each control's expected rectangle.
struct LayoutCase {
    const char* name;
    bool withText;
    bool withPicture;
    NoticeLayout layout;
    QSize size;
    // Empty for a control that shows nothing in the layout.
    QRect pic, title, content, more, close;
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

class NoticeLayoutTest : public NoticeTest, public testing::WithParamInterface<LayoutCase> {};

// At its place and width; a text control may have grown downwards to hold its lines.
testing::AssertionResult placed(const QWidget& control, const QRect& expected) {
    // A hidden control counts as an empty rect, so an empty entry in the table asserts that the
    // control is hidden.
    const QRect actual = control.isHidden() ? QRect() : control.geometry();
    // Only the height is a lower bound, because text controls may grow downwards to fit their
    // lines.
    if (actual.topLeft() == expected.topLeft() && actual.width() == expected.width() &&
        actual.height() >= expected.height()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << testing::PrintToString(actual) << " for " << testing::PrintToString(expected);
}

TEST_P(NoticeLayoutTest, TakesItsBackgroundsSizeAndPlacesItsControls) {
    const LayoutCase& row = GetParam();
    serve(notice(row.withText ? QStringLiteral("正文") : QString(), row.withPicture ? pictureAddress() : ""));
    const auto dialog = open();
    ASSERT_EQ(dialog->Layout(), row.layout);
    EXPECT_EQ(dialog->size(), row.size);
    // The picture does not grow, so its rectangle must match exactly.
    EXPECT_EQ(dialog->m_pic.isHidden() ? QRect() : dialog->m_pic.geometry(), row.pic);
    EXPECT_TRUE(placed(dialog->m_title, row.title));
    EXPECT_TRUE(placed(dialog->m_content, row.content));
    EXPECT_TRUE(placed(dialog->m_more, row.more));
    EXPECT_EQ(dialog->m_more.Text(), QStringLiteral("详细>>"));
    ASSERT_TRUE(dialog->closeButton());
    // The close button is compared exactly in every layout.
    EXPECT_EQ(dialog->closeButton()->geometry(), row.close);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, NoticeLayoutTest,
    testing::Values(
        //         name              text   picture layout                        size        pic               title               content               more                close
        LayoutCase{"PictureOnly",    false, true,   NoticeLayout::PictureOnly,    {320, 240}, {},               {},                 {-3, 22, 323, 218},   {8, 5, 42, 13},     {300, 1, 20, 20}},
        LayoutCase{"PictureAndText", true,  true,   NoticeLayout::PictureAndText, {250, 190}, {15, 67, 75, 80}, {100, 48, 130, 15}, {100, 68, 134, 13},   {195, 168, 42, 13}, {231, 3, 16, 16}},
        LayoutCase{"TextOnly",       true,  false,  NoticeLayout::TextOnly,       {250, 170}, {},               {0, 45, 250, 15},   {18, 65, 216, 13},    {195, 145, 42, 13}, {231, 3, 16, 16}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(NoticeTest, PictureOnlyLetsTheDesktopThroughWhereThePictureIsMagenta) {
    // 323x218 is the content rect of the picture-only layout, so the picture fills it exactly. It
    // starts all magenta, and the right half is then painted blue.
    QImage picture = colouredPicture({323, 218}, kMagenta);
    for (int y = 0; y < picture.height(); ++y) {
        // For a width of 323 the blue half starts at x = 161.
        for (int x = picture.width() / 2; x < picture.width(); ++x) {
            picture.setPixel(x, y, kBlue);
        }
    }
    servePicture(picture);
    serve(notice({}, pictureAddress()));
    const auto dialog = open();
    ASSERT_EQ(dialog->Layout(), NoticeLayout::PictureOnly);
    ASSERT_TRUE(dialog->isVisible());

    // Window points; the picture starts 3 px left of the window and 22 px down.
    const QRegion shown = dialog->mask();
    // Window point (20,120) is picture point (23,98), in the magenta half, so the mask excludes
    // it. Likewise (150,230) becomes (153,208).
    EXPECT_FALSE(shown.contains(QPoint(20, 120))) << "magenta half";
    EXPECT_FALSE(shown.contains(QPoint(150, 230))) << "magenta half";
    // Window point (250,120) is picture point (253,98), in the blue half, so it stays in the mask.
    // (100,10) lies above y = 22 and so above the picture.
    EXPECT_TRUE(shown.contains(QPoint(250, 120))) << "blue half";
    EXPECT_TRUE(shown.contains(QPoint(100, 10))) << "the band above the picture";
    // grab() reads what is actually painted there, not only the mask.
    EXPECT_EQ(rgbAt(dialog->grab().toImage(), {250, 120}), kBlue);
    // The more label lets mouse events through in this layout, so a click on it reaches the
    // picture beneath.
    EXPECT_TRUE(dialog->m_more.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The cut depends on the layout: with a picture, a 60-character body keeps 54 characters;
// text-only, an 80-character body keeps 71. A 10-character body is kept whole. Every result ends
// in "...".
TEST_F(NoticeTest, CutsTheTextAndAlwaysEndsItInDots) {
    serve(notice(QStringLiteral("0123456789"), pictureAddress()));
    EXPECT_EQ(open()->m_content.Text(), u"0123456789...");

    const QString sixty(60, u'字');
    serve(notice(sixty, pictureAddress()));
    EXPECT_EQ(open()->m_content.Text(), QString(54, u'字') + "...");

    const QString eighty(80, u'字');
    serve(notice(eighty, ""));
    EXPECT_EQ(open()->m_content.Text(), QString(71, u'字') + "...");
}

TEST_F(NoticeTest, APictureThatFailsToDownloadLeavesAnEmptyPlaceInTheSameLayout) {
    serve(notice(QStringLiteral("正文"), pictureAddress()));
    const auto withPicture = open();
    // grab() renders each dialog, so both have been painted before their geometry is compared.
    withPicture->grab();

    // The picture server now answers 404, so the second dialog's download fails.
    m_pictureServer.setAnswer(LoopbackHttpServer::answer(404, "gone"));
    const auto withoutPicture = open();
    withoutPicture->grab();
    EXPECT_TRUE(withoutPicture->isVisible());
    EXPECT_TRUE(withoutPicture->m_pic.Picture().isNull());
    for (const auto& [with, without] :
         {std::pair<const QWidget*, const QWidget*>{withPicture.get(), withoutPicture.get()},
          {&withPicture->m_pic, &withoutPicture->m_pic},
          {&withPicture->m_title, &withoutPicture->m_title},
          {&withPicture->m_content, &withoutPicture->m_content},
          {&withPicture->m_more, &withoutPicture->m_more}}) {
        EXPECT_EQ(with->size(), without->size());
        // Positions are taken relative to each dialog's own window, so where the two windows sit
        // does not matter.
        EXPECT_EQ(with->pos() - withPicture->pos(), without->pos() - withoutPicture->pos());
    }
}

// A raw HTTP answer to serve and the check result it must produce.
struct RefusedCase {
    const char* name;
    QByteArray answer;
    NoticeCheck check;
};

void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusedNoticeTest : public NoticeTest, public testing::WithParamInterface<RefusedCase> {};

// A refused notice closes without showing and creates neither the state file nor the picture file.
TEST_P(RefusedNoticeTest, ClosesUnseenAndWritesNothing) {
    m_noticeServer.setAnswer(GetParam().answer);
    const auto dialog = open();
    EXPECT_EQ(dialog->Check(), GetParam().check);
    EXPECT_TRUE(closed(*dialog));
    EXPECT_FALSE(QFile::exists(stateFile()));
    EXPECT_FALSE(QFile::exists(pictureFile()));
}

// A well-formed answer of seven '|'-separated fields, used as a base for the size rows below.
const QByteArray kGoodNotice =
    "n1|2024-03-07|t|http://h/l|b|" + QByteArray("http://127.0.0.1:9/p.png") + "|0";

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedNoticeTest,
    testing::Values(
        RefusedCase{"TooLong",
                    LoopbackHttpServer::answer(200, kGoodNotice + QByteArray(1024 - kGoodNotice.size(), '0')),
                    NoticeCheck::NoText},
        RefusedCase{"MissingSeparator", LoopbackHttpServer::answer(200, "n1|2024-03-07|t|http://h/l|b|0"),
                    NoticeCheck::MissingSeparator},
        RefusedCase{"NotFound", LoopbackHttpServer::answer(404, kGoodNotice), NoticeCheck::NoText},
        RefusedCase{"NoContentLength", LoopbackHttpServer::answer(200, kGoodNotice, false),
                    NoticeCheck::NoText},
        RefusedCase{"Empty", LoopbackHttpServer::answer(200, ""), NoticeCheck::NoText},
        RefusedCase{"Yesterday", LoopbackHttpServer::answer(200, "n1|2024-03-06|t|http://h/l|b||0"),
                    NoticeCheck::Expired},
        RefusedCase{"DateWithoutDash", LoopbackHttpServer::answer(200, "n1|20240307|t|http://h/l|b||0"),
                    NoticeCheck::Expired}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeTest, ANoticeOfJustUnderTheLimitIsShown) {
    // 1023 bytes is the largest answer still accepted.
    serve(kGoodNotice + QByteArray(1023 - kGoodNotice.size(), '0'));
    EXPECT_EQ(open()->Check(), NoticeCheck::Valid);
}

}  // namespace
