/*
 * Checks how CStaticEx lays out and paints text over a Backdrop parent, whose known pixels tell
 * drawn ink from background. place adds a shown control at kOrigin and sets its text. settled
 * paints the control, lets any growth it asks for apply, and paints again, so results reflect the
 * final height. The cases cover hand wrapping against explicit breaks, downward growth, too-narrow
 * widths and the delayed hover colour. They also cover an image beside the text, single-line
 * styles, alignment and link clicks.
 */
#include "CStaticEx.h"
#include "SkinFixtures.h"
#include "SkinFont.h"
#include "SkinImage.h"
#include "SkinnedSurface.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtMath>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QPoint kOrigin(7, 11);

class StaticTest : public testing::Test {
protected:
    // A fresh control on the backdrop, shown.
    CStaticEx& place(int width, int height, const QString& text) {
        // Owned by m_parent, so several controls placed in one test all live until the fixture
        // ends.
        auto* control = new CStaticEx(&m_parent);
        control->setGeometry(QRect(kOrigin, QSize(width, height)));
        m_parent.show();
        control->show();
        control->SetText(text);
        return *control;
    }

    // What the control shows once a growth it asked for has taken place.
    static QImage settled(CStaticEx& control) {
        // The first grab paints, so any growth the control asks for is posted. processEvents
        // applies it before the grab that is returned.
        control.grab();
        QApplication::processEvents();
        return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static bool isBackdrop(const QImage& image, int x, int y) {
        // backdropAt works in parent coordinates, hence the kOrigin offset.
        return image.pixel(x, y) == backdropAt(kOrigin.x() + x, kOrigin.y() + y);
    }

    static bool hasInk(const QImage& image, const QRect& area) {
        // Clipped to the image, so a rectangle reaching past the control checks only pixels that
        // exist.
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (!isBackdrop(image, x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

    static bool hasRed(const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The hover test sets the text black, so red above 0xA0 can come only from the
                // hover colour.
                if (qRed(image.pixel(x, y)) > 0xA0) {
                    return true;
                }
            }
        }
        return false;
    }

    static void wait(int ms) {
        // A local event loop keeps timers and events running during the wait.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    static int lineHeight() { return QFontMetrics(SkinFont()).height(); }

    Backdrop m_parent{QSize(300, 200)};
};

// The hand wrapping must lay the text out exactly as the same text with explicit line
// breaks at the expected places.
struct WrapCase {
    const char* name;
    QString text;
    // The control is exactly as wide as this prefix; empty for a wide control.
    QString widthOf;
    QString explicitLines;
};

class StaticWrapTest : public StaticTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(StaticWrapTest, MatchesExplicitLineBreaks) {
    const WrapCase& row = GetParam();
    const QFontMetricsF metrics(SkinFont());
    // The control is rounded up to fit the prefix exactly. The assert makes sure one more
    // character would not fit, so the break must fall right after the prefix. In the first case
    // the over-long word is split after its fifth letter rather than moved whole.
    const int width = row.widthOf.isEmpty() ? 200 : qCeil(metrics.horizontalAdvance(row.widthOf));
    if (!row.widthOf.isEmpty()) {
        ASSERT_GT(metrics.horizontalAdvance(row.text.left(row.widthOf.size() + 1)), width);
    }
    // Both controls start one pixel tall, so both grow to the same height and the images compare
    // pixel for pixel.
    const QImage wrapped = settled(place(width, 1, row.text));
    const QImage reference = settled(place(width, 1, row.explicitLines));
    EXPECT_EQ(wrapped, reference);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StaticWrapTest,
    testing::Values(WrapCase{"WordLongerThanWidthBreaksBetweenCharacters", QStringLiteral("ab cdefghijkl"),
                             QStringLiteral("ab cdefg"), QStringLiteral("ab cdefg\nhijkl")},
                    WrapCase{"CarriageReturnNewlineBreaksOnce",
                             QStringLiteral("ab\r\ncd\r\nef"),
                             {},
                             QStringLiteral("ab\ncd\nef")},
                    WrapCase{
                        "LoneCarriageReturnIsDropped", QStringLiteral("ab\rcd"), {}, QStringLiteral("abcd")}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(StaticTest, GrowsDownwardsToFitEveryLine) {
    // Starts 5 pixels tall. Three lines with spacing 6 need 3 × line + 12, so with 17-pixel lines
    // the control becomes 63 tall, stays at kOrigin, and draws its third line from y = 46.
    CStaticEx& control = place(200, 5, QStringLiteral("甲\n乙\n丙"));
    control.SetLineSpacing(6);
    const QImage image = settled(control);
    const int line = lineHeight();
    EXPECT_EQ(control.height(), 3 * line + 2 * 6);
    EXPECT_EQ(control.pos(), kOrigin);
    EXPECT_TRUE(hasInk(image, QRect(0, 2 * (line + 6), 200, line)));
}

TEST_F(StaticTest, NeverShrinks) {
    // Already taller than one line, so it keeps its 100 pixels.
    CStaticEx& control = place(200, 100, QStringLiteral("甲"));
    settled(control);
    EXPECT_EQ(control.height(), 100);
}

struct NarrowCase {
    const char* name;
    int width;
    bool drawn;
};

class StaticNarrowTest : public StaticTest, public testing::WithParamInterface<NarrowCase> {};

// Narrower than one average character shows only the parent, and does not grow.
TEST_P(StaticNarrowTest, DrawsTextOnlyWhenACharacterFits) {
    const NarrowCase& row = GetParam();
    // At 5 pixels nothing draws and the height stays 30. At 24 pixels the characters draw and the
    // control grows past 30.
    CStaticEx& control = place(row.width, 30, QStringLiteral("测试文字"));
    const QImage image = settled(control);
    EXPECT_EQ(hasInk(image, image.rect()), row.drawn);
    EXPECT_EQ(control.height() > 30, row.drawn);
}

INSTANTIATE_TEST_SUITE_P(Widths, StaticNarrowTest,
                         testing::Values(NarrowCase{"TooNarrow", 5, false},
                                         NarrowCase{"TwoCharacters", 24, true}),
                         [](const testing::TestParamInfo<NarrowCase>& info) { return info.param.name; });

TEST_F(StaticTest, HoverColourShowsAfterTheMouseRests) {
    CStaticEx& control = place(200, 30, QStringLiteral("测试测试"));
    control.SetTextColour(0x000000);
    control.SetHoverColour(0xFF0000);
    ASSERT_FALSE(hasRed(settled(control)));

    // The enter event alone does not change the colour. After a 40 ms rest red shows, and leaving
    // removes it at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&control, &enter);
    EXPECT_FALSE(hasRed(control.grab().toImage()));
    wait(40);
    EXPECT_TRUE(hasRed(control.grab().toImage()));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
    EXPECT_FALSE(hasRed(control.grab().toImage()));
}

struct ImageCase {
    const char* name;
    bool imageRight;
    int imageX;
    // Where the text may draw, left edge and width.
    int textLeft;
    int textWidth;
};

class StaticImageTest : public StaticTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(StaticImageTest, ImageSitsBesideTheText) {
    const ImageCase& row = GetParam();
    constexpr QRgb kFrame0 = 0x00C000;
    QImage strip = frameStrip(QSize(8, 8), {kFrame0, 0x0000FF});
    // The key pixel at the first frame's corner must show the backdrop, and only the first frame's
    // colour may appear.
    strip.setPixel(0, 0, kKeyColour | 0xFF000000);

    CStaticEx& control = place(80, 20, {});
    ASSERT_TRUE(control.SetImage(strip, row.imageRight, 2));
    control.SetText(QStringLiteral("测试测试测试测试测试"));
    const QImage image = settled(control);
    // The image is centred vertically, with a 3-pixel gap at each side of it. Left puts it at x =
    // 3, with text from 3 + 8 + 3 = 14 to 80. Right puts it at 80 − 3 − 8 = 69, with text up to
    // 66.
    const QRect frame(row.imageX, (control.height() - 8) / 2, 8, 8);
    const QRect text(row.textLeft, 0, row.textWidth, control.height());

    EXPECT_TRUE(isBackdrop(image, frame.left(), frame.top()));
    EXPECT_EQ(rgbAt(image, frame.left() + 1, frame.top()), kFrame0);
    EXPECT_EQ(rgbAt(image, frame.right(), frame.bottom()), kFrame0);
    EXPECT_TRUE(hasInk(image, text));
    // Every pixel outside the image and text areas must be untouched backdrop.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!frame.contains(x, y) && !text.contains(x, y)) {
                ASSERT_TRUE(isBackdrop(image, x, y)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, StaticImageTest,
                         testing::Values(ImageCase{"Left", false, 3, 14, 66},
                                         ImageCase{"Right", true, 69, 0, 66}),
                         [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// A single-line style keeps any text on the first line, however long.
class StaticSingleLineTest : public StaticTest, public testing::WithParamInterface<int> {};

TEST_P(StaticSingleLineTest, NeitherWrapsNorGrows) {
    // The control is too narrow for the text, which also holds a newline, yet it must keep its
    // 30-pixel height.
    CStaticEx& control = place(60, 30, {});
    control.SetStyle(GetParam());
    control.SetText(QStringLiteral("测试测试测试测试\n测试"));
    const QImage image = settled(control);
    EXPECT_EQ(control.height(), 30);
    EXPECT_TRUE(hasInk(image, image.rect()));
}

INSTANTIATE_TEST_SUITE_P(Styles, StaticSingleLineTest,
                         testing::Values(CStaticEx::SS_ENDELLIPSIS, CStaticEx::SS_PATHELLIPSIS,
                                         CStaticEx::SS_CENTERIMAGE));

struct AlignCase {
    const char* name;
    int style;
    // The ink touches that edge; touching neither means centred.
    bool flushLeft;
    bool flushRight;
};

class StaticAlignTest : public StaticTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(StaticAlignTest, PlacesTheLineByStyle) {
    const AlignCase& row = GetParam();
    CStaticEx& control = place(200, 30, {});
    control.SetStyle(row.style);
    control.SetText(QStringLiteral("测试"));
    const QImage image = settled(control);
    // first and last mark the outermost columns holding ink, and first stays at the width if none
    // is found.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (hasInk(image, QRect(x, 0, 1, image.height()))) {
            first = qMin(first, x);
            last = x;
        }
    }
    const int leftGap = first;
    const int rightGap = image.width() - 1 - last;
    // Allows three pixels for glyph side bearings when judging whether the ink touches an edge or
    // is centred.
    constexpr int kBearing = 3;
    EXPECT_EQ(leftGap <= kBearing, row.flushLeft) << leftGap;
    EXPECT_EQ(rightGap <= kBearing, row.flushRight) << rightGap;
    if (!row.flushLeft && !row.flushRight) {
        EXPECT_LE(std::abs(leftGap - rightGap), kBearing);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, StaticAlignTest,
                         testing::Values(AlignCase{"Left", CStaticEx::SS_LEFT, true, false},
                                         AlignCase{"Centre", CStaticEx::SS_CENTER, false, false},
                                         AlignCase{"Right", CStaticEx::SS_RIGHT, false, true}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

struct LinkCase {
    const char* name;
    bool link;
    Qt::CursorShape cursor;
    int clicks;
};

class StaticLinkTest : public StaticTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(StaticLinkTest, OnlyALinkReportsClicks) {
    const LinkCase& row = GetParam();
    CStaticEx& control = place(100, 20, QStringLiteral("链接"));
    control.SetLink(row.link, true);
    int clicks = 0;
    QObject::connect(&control, &CStaticEx::clicked, [&clicks] { ++clicks; });
    // Sends only a release, with no press before it.
    const auto release = [&control](QPointF at) {
        QMouseEvent event(QEvent::MouseButtonRelease, at, control.mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&control, &event);
    };
    release(QPointF(10, 10));
    // x = 150 lies outside the 100-wide control, and a link reports one click for the two
    // releases.
    release(QPointF(150, 10));
    EXPECT_EQ(clicks, row.clicks);
    // A link shows a pointing hand, and plain text shows the arrow.
    EXPECT_EQ(control.cursor().shape(), row.cursor);
}

INSTANTIATE_TEST_SUITE_P(Modes, StaticLinkTest,
                         testing::Values(LinkCase{"Link", true, Qt::PointingHandCursor, 1},
                                         LinkCase{"Plain", false, Qt::ArrowCursor, 0}),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

}  // namespace
