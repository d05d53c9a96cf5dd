/*
 * Checks how CImgProgress draws a fill image over a trough image. Pixels of kKeyColour in the
 * trough show the parent widget, and those in the fill show the trough. Each fill column has its
 * own colour, so a probe reads back which fill column landed at each offset. ProgressTest builds
 * the bar on a Backdrop with both images set. The table cases then set the range and position and
 * probe the middle fill row.
 */
#include "CImgProgress.h"
#include "SkinFixtures.h"
#include "SkinImage.h"
#include "SkinnedSurface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const QPoint kOrigin(7, 11);
constexpr QRgb kTrough = 0xFF808080;
// A 390 × 10 fill centred in a 400 × 20 trough.
constexpr int kFillWidth = 390;
const QPoint kInner(5, 5);

// Each column its own colour, so a probe tells which fill column landed where.
QRgb fillColumn(int x) {
    // Columns stay distinct up to 511; for example, column 300 gives red 44 and green 0x81.
    return qRgb(x & 0xFF, 0x80 + (x >> 8), 0xC0);
}

// A grey trough with key-colour corners of 2 × 2 pixels.
QImage trough() {
    QImage image(400, 20, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kTrough));
    for (const QPoint corner : {QPoint(0, 0), QPoint(398, 0), QPoint(0, 18), QPoint(398, 18)}) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                // Format_RGB32 pixels are opaque, so the key colour is written with a full alpha
                // byte.
                image.setPixel(corner + QPoint(x, y), kKeyColour | 0xFF000000);
            }
        }
    }
    return image;
}

// Column-coded, with one key-colour pixel at the top-left to show the fill's own holes.
QImage fill() {
    QImage image(kFillWidth, 10, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, fillColumn(x));
        }
    }
    image.setPixel(0, 0, kKeyColour | 0xFF000000);
    return image;
}

class ProgressTest : public testing::Test {
protected:
    ProgressTest() : m_bar(&m_parent) {
        m_bar.move(kOrigin);
        m_bar.SetImages(trough(), fill());
        m_parent.show();
    }

    // Converted so that pixel() returns opaque values that compare directly with kTrough and
    // fillColumn.
    QImage rendered() { return m_bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before m_bar, so it already exists when the bar is constructed with it as parent.
    Backdrop m_parent{QSize(500, 100)};
    CImgProgress m_bar;
};

constexpr int kNoFill = -1;

struct FillCase {
    const char* name;
    int lo;
    int hi;
    int pos;
    // Column right of the fill area's left edge → the fill column expected there, or kNoFill.
    std::vector<std::pair<int, int>> probes;
};

class ProgressFillTest : public ProgressTest, public testing::WithParamInterface<FillCase> {};

TEST_P(ProgressFillTest, RevealsTheFillFromBothEnds) {
    const FillCase& row = GetParam();
    m_bar.SetRange(row.lo, row.hi);
    m_bar.SetPos(row.pos);
    const QImage image = rendered();
    // Row 10, the middle of the fill's rows 5 to 14.
    const int y = kInner.y() + 5;
    for (const auto& [offset, column] : row.probes) {
        const QRgb expected = column == kNoFill ? kTrough : fillColumn(column);
        EXPECT_EQ(image.pixel(kInner.x() + offset, y), expected) << "at offset " << offset;
    }
}

// The probes show the drawn length split in two, the first half taken from the fill's left columns
// and the rest from its right end. At 1 %, 3 columns are drawn: offset 0 shows column 0, and
// offsets 1 and 2 show 388 and 389. At 50 %, 195 columns are drawn: offsets 0–96 come from the
// left, and 97–194 come from column 292 on. In the offset range the expected length is 780, so
// columns 0–389 appear twice.
INSTANTIATE_TEST_SUITE_P(
    Positions, ProgressFillTest,
    testing::Values(
        FillCase{"Zero", 0, 100, 0, {{0, kNoFill}, {195, kNoFill}, {389, kNoFill}}},
        FillCase{"Full", 0, 100, 100, {{0, 0}, {194, 194}, {195, 195}, {389, 389}}},
        FillCase{"OnePercent", 0, 100, 1, {{0, 0}, {1, 388}, {2, 389}, {3, kNoFill}, {389, kNoFill}}},
        FillCase{"Half", 0, 100, 50, {{96, 96}, {97, 292}, {194, 389}, {195, kNoFill}}},
        FillCase{"AboveTheRangeIsHeldAtTheTop", 0, 100, 1000, {{0, 0}, {389, 389}}},
        // The length is measured from zero, not from the range's lower end, and not clamped.
        FillCase{"OffsetRangeOvershootsTheBar", 100, 200, 200, {{0, 0}, {389, 389}, {390, 0}, {394, 4}}},
        FillCase{"FarBeyondTheFillDrawsNothing", 100, 101, 101, {{0, kNoFill}, {389, kNoFill}}},
        FillCase{"NegativeLengthDrawsNothing", -100, 0, -50, {{0, kNoFill}, {389, kNoFill}}},
        FillCase{"EmptyRangeDrawsNothing", 5, 5, 5, {{0, kNoFill}, {389, kNoFill}}}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST_F(ProgressTest, FillIsCentredAndHolesShowWhatLiesBeneath) {
    m_bar.SetPos(100);
    const QImage image = rendered();
    ASSERT_EQ(image.size(), QSize(400, 20));
    const auto backdrop = [](int x, int y) { return backdropAt(kOrigin.x() + x, kOrigin.y() + y); };

    // Corner pixels show the backdrop at the same place in the parent. The fill's key pixel at (5,
    // 5) shows the trough instead.
    EXPECT_EQ(image.pixel(0, 0), backdrop(0, 0));
    EXPECT_EQ(image.pixel(399, 19), backdrop(399, 19));
    EXPECT_EQ(image.pixel(2, 2), kTrough);
    EXPECT_EQ(image.pixel(kInner.x(), kInner.y()), kTrough);
    EXPECT_EQ(image.pixel(kInner.x() + 1, kInner.y()), fillColumn(1));
    EXPECT_EQ(image.pixel(kInner.x() - 1, 10), kTrough);
    EXPECT_EQ(image.pixel(kInner.x() + kFillWidth, 10), kTrough);
    EXPECT_EQ(image.pixel(100, kInner.y() - 1), kTrough);
    EXPECT_EQ(image.pixel(100, kInner.y() + 9), fillColumn(100 - kInner.x()));
    EXPECT_EQ(image.pixel(100, kInner.y() + 10), kTrough);
}

TEST_F(ProgressTest, PositionStaysInTheRange) {
    // The default range is 0 to 100, so 250 is held at 100. Narrowing the range later pulls the
    // position down to 50.
    EXPECT_EQ(m_bar.SetPos(250), 0);
    EXPECT_EQ(m_bar.GetPos(), 100);
    m_bar.SetRange(10, 50);
    int lo = 0;
    int hi = 0;
    m_bar.GetRange(lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(10, 50));
    EXPECT_EQ(m_bar.GetPos(), 50);
}

TEST_F(ProgressTest, ASecondSetImagesAddsToTheRectangles) {
    // A second call keeps the widget at 400 × 20 but adds each image's rectangle to the ones
    // already held.
    m_bar.SetImages(trough(), fill());
    EXPECT_EQ(m_bar.size(), QSize(400, 20));
    EXPECT_EQ(m_bar.outerRect(), QRect(0, 0, 800, 40));
    EXPECT_EQ(m_bar.innerRect(), QRect(10, 10, 780, 20));
}

}  // namespace
