/*
 * Exercises the skinned dialog: how a client point is classified for moving and resizing, how the
 * background image is painted and cut at its corners, where the caption buttons sit and how a
 * second skin replaces them. It also covers how maximising, restoring, double-clicks and a caption
 * drag interact. TestDialog exposes the protected maximise fields and OnInitDialog, so tests can
 * set state directly. Images whose pixels encode their own position make each painted pixel
 * traceable to its source.
 */
#include "CBtnEx.h"
#include "CDlgEx.h"
#include "HitTest.h"
#include "SkinFixtures.h"
#include "SkinPainter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exposes the state a derived window would set, and runs its initialisation on demand.
class TestDialog : public CDlgEx {
public:
    using CDlgEx::m_maxHeight;
    using CDlgEx::m_maximised;
    using CDlgEx::m_maxWidth;
    using CDlgEx::OnInitDialog;
};

struct HitCase {
    const char* name;
    bool resizable;
    bool maximised;
    int caption;
    int border;
    QPoint point;  // in a 200 × 100 client area
    int expected;
};

void PrintTo(const HitCase& row, std::ostream* out) {
    *out << row.name;
}

class HitTestTable : public testing::TestWithParam<HitCase> {};

TEST_P(HitTestTable, ClassifiesThePoint) {
    const HitCase& row = GetParam();
    TestDialog dialog;
    dialog.resize(200, 100);
    // After the border come 5, 1 and 0, which the anchoring test below shows to be the right
    // margin, the buttons' top offset and the gap between buttons.
    dialog.SetCaptionLayout(row.caption, row.border, 5, 1, 0);
    dialog.SetResizable(row.resizable);
    // Set directly rather than through ToggleMaximize, so only the hit test's reading of the flag
    // is exercised.
    dialog.m_maximised = row.maximised;
    EXPECT_EQ(dialog.hitTest(row.point), row.expected);
}

// With resizing off, the border is plain client; when maximised, every point is client; and
// caption -1 makes the whole window a caption. Side grips are as wide as the border, as x = 7 with
// border 8 shows, but the top grip is only rows 0 to 2 even then. With border 4, the bottom grip
// starts at row 96.
const HitCase kHitCases[] = {
    {"FixedCaption", false, false, 30, 4, {100, 10}, HTCAPTION},
    {"FixedBelowCaption", false, false, 30, 4, {100, 50}, HTCLIENT},
    {"FixedBorderIsNoGrip", false, false, 30, 4, {1, 50}, HTCLIENT},
    {"FixedWholeWindowCaption", false, false, -1, 4, {100, 90}, HTCAPTION},
    {"MaximisedNoHitTesting", true, true, 30, 4, {100, 10}, HTCLIENT},
    {"MaximisedNoGrips", true, true, 30, 4, {0, 50}, HTCLIENT},
    {"TopLeft", true, false, 30, 4, {3, 3}, HTTOPLEFT},
    {"Left", true, false, 30, 4, {3, 50}, HTLEFT},
    {"BottomLeft", true, false, 30, 4, {0, 96}, HTBOTTOMLEFT},
    {"TopRight", true, false, 30, 4, {196, 0}, HTTOPRIGHT},
    {"Right", true, false, 30, 4, {199, 50}, HTRIGHT},
    {"BottomRight", true, false, 30, 4, {199, 99}, HTBOTTOMRIGHT},
    {"TopGripThreePixels", true, false, 30, 8, {100, 2}, HTTOP},
    {"BelowTopGripIsCaption", true, false, 30, 8, {100, 3}, HTCAPTION},
    {"WideBorderLeftGrip", true, false, 30, 8, {7, 50}, HTLEFT},
    {"Bottom", true, false, 30, 4, {100, 96}, HTBOTTOM},
    {"AboveBottomGrip", true, false, 30, 4, {100, 95}, HTCLIENT},
    {"BottomMiddleIsCaptionWhenAllCaption", true, false, -1, 4, {100, 98}, HTCAPTION},
    {"ClientBetween", true, false, 30, 4, {100, 50}, HTCLIENT},
};

INSTANTIATE_TEST_SUITE_P(Points, HitTestTable, testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A background whose every pixel says which part of the image it is.
QImage zonedBackground(QSize size, int border, int caption) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool left = x < border;
            const bool right = x >= size.width() - border;
            // Red marks the band (0x10 caption, 0x20 middle, 0x30 bottom border) and green the
            // column (1 left, 2 middle, 3 right).
            const int row = y < caption ? 0x10 : (y >= size.height() - border ? 0x30 : 0x20);
            const int column = left ? 0x01 : (right ? 0x03 : 0x02);
            // Blue carries the source column inside the caption's middle, to see the tiling.
            image.setPixel(x, y, qRgb(row, column, (!left && !right && y < caption) ? x : 0));
        }
    }
    return image;
}

TEST(PaintSkin, NineSliceTilesTheCaptionAndStretchesTheRest) {
    const QImage background = zonedBackground({20, 50}, 4, 30);
    QImage window(100, 80, QImage::Format_RGB32);
    window.fill(Qt::black);
    QPainter painter(&window);
    // Row 60 samples the stretched middle band and row 78 the bottom band of the 100 × 80 window
    // drawn from the 20 × 50 source.
    PaintSkin(painter, background, window.size(), {4, 30, true});
    painter.end();

    // The caption middle (source columns 4..15, m = 12) repeats from x = 4 every 12 pixels.
    for (int x : {4, 15, 16, 27, 28, 88}) {
        // x = 28 and x = 88 both land on source column 4, the start of a new copy.
        EXPECT_EQ(qBlue(window.pixel(x, 10)), 4 + (x - 4) % 12) << x;
    }
    // The right part comes last, over the final copy.
    EXPECT_EQ(rgbAt(window, 96, 10), qRgb(0x10, 0x03, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 0, 10), qRgb(0x10, 0x01, 0) & 0xFFFFFF);
    // Edges and centre below the band are stretched to the window.
    EXPECT_EQ(rgbAt(window, 2, 60), qRgb(0x20, 0x01, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 50, 60), qRgb(0x20, 0x02, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 98, 60), qRgb(0x20, 0x03, 0) & 0xFFFFFF);
    // The bottom row.
    EXPECT_EQ(rgbAt(window, 50, 78), qRgb(0x30, 0x02, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 99, 79), qRgb(0x30, 0x03, 0) & 0xFFFFFF);
}

TEST(PaintSkin, PlainModeCopiesUnscaledAndCarriesTheRightEdge) {
    const QImage background = zonedBackground({20, 50}, 4, 30);
    QImage window(100, 80, QImage::Format_RGB32);
    window.fill(qRgb(1, 2, 3));
    QPainter painter(&window);
    PaintSkin(painter, background, window.size(), {4, 30, false});
    painter.end();

    // Blue equal to x shows a 1:1 copy, while column 97 and row 78 show the right and bottom edge
    // bands still drawn at the window's far edges.
    EXPECT_EQ(qBlue(window.pixel(10, 10)), 10);                  // unscaled copy
    EXPECT_EQ(rgbAt(window, 50, 40), qRgb(1, 2, 3) & 0xFFFFFF);  // beyond the image: untouched
    EXPECT_EQ(rgbAt(window, 97, 10), qRgb(0x10, 0x03, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 97, 60), qRgb(0x20, 0x03, 0) & 0xFFFFFF);
    EXPECT_EQ(rgbAt(window, 50, 78), qRgb(0x30, 0x02, 0) & 0xFFFFFF);
}

TEST(CornerRegion, CutsOnlyKeyPixelsOfTheCornerSquares) {
    QImage background = solidImage({30, 30}, 0x336699);
    for (const QPoint& key : {QPoint(0, 0), QPoint(1, 0), QPoint(29, 0), QPoint(0, 29), QPoint(29, 29)}) {
        background.setPixel(key, qRgb(255, 0, 255));
    }
    background.setPixel(15, 15, qRgb(255, 0, 255));  // not in a corner square: ignored
    // Key pixels at (1,0), (29,0), (0,29) and (29,29) of the 30 × 30 image land on (1,0), (99,0),
    // (0,59) and (99,59), each corner keeping its offset from its own edges.
    const QRegion region = CornerRegion(background, {100, 60});
    for (const QPoint& cut : {QPoint(0, 0), QPoint(1, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59)}) {
        EXPECT_FALSE(region.contains(cut)) << cut.x() << "," << cut.y();
    }
    for (const QPoint& kept : {QPoint(2, 0), QPoint(98, 0), QPoint(15, 15), QPoint(50, 30), QPoint(0, 1)}) {
        EXPECT_TRUE(region.contains(kept)) << kept.x() << "," << kept.y();
    }
}

TEST(CornerRegion, ExaminesOnlyTheRowsASmallImageHas) {
    QImage background = solidImage({4, 3}, 0x336699);
    background.setPixel(0, 0, qRgb(255, 0, 255));
    background.setPixel(3, 2, qRgb(255, 0, 255));
    const QRegion region = CornerRegion(background, {50, 40});
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(49, 37 + 2)));  // bottom rows map to H − bh + y
    EXPECT_FALSE(region.contains(QPoint(49, 2)));       // the top-row test reads the same pixel
    EXPECT_TRUE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(25, 20)));
}

TEST(CDlgEx, CaptionButtonsStayAnchoredToTheRightOnResize) {
    TestDialog dialog;
    dialog.SetCaptionLayout(30, 4, 5, 1, 2);
    const QImage strip = frameStrip({29, 27}, {0x111111, 0x222222, 0x333333, 0x444444});
    dialog.resize(400, 300);
    dialog.SetSkin(solidImage({64, 96}, 0x0E1621), false, true, strip, {}, strip, strip, strip);
    ASSERT_TRUE(dialog.closeButton() && dialog.maximizeButton() && dialog.minimizeButton());
    // Close sits 5 pixels from the right edge at y 1 with its frame's 29 × 27 size, so 400 − 5 −
    // 29 = 366. Maximise follows after a 2-pixel gap at 335, and minimise at 304.
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(400 - 5 - 29, 1, 29, 27));
    EXPECT_EQ(dialog.maximizeButton()->x(), 400 - 5 - 29 - 2 - 29);
    EXPECT_EQ(dialog.minimizeButton()->x(), 400 - 5 - 3 * 29 - 2 * 2);

    dialog.show();
    // After growing to 640, the same offsets are taken from the new right edge, giving 606 for
    // close.
    dialog.resize(640, 300);
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(640 - 5 - 29, 1, 29, 27));
    EXPECT_EQ(dialog.maximizeButton()->x(), 640 - 5 - 29 - 2 - 29);
    EXPECT_EQ(dialog.minimizeButton()->x(), 640 - 5 - 3 * 29 - 2 * 2);
}

TEST(CDlgEx, SecondSkinReplacesOnlyWhatItGives) {
    TestDialog dialog;
    dialog.SetCaptionLayout(30, 4, 5, 1, 0);
    const QImage strip = frameStrip({29, 27}, {0x111111, 0x222222, 0x333333, 0x444444});
    dialog.SetSkin(solidImage({64, 96}, 0x0000AA), true, true, strip, {}, strip, {}, {});
    // With the first flag true, the dialog takes the background's size: 64 × 96 here and 80 × 120
    // after the second call.
    EXPECT_EQ(dialog.size(), QSize(64, 96));
    const CBtnEx* minimize = dialog.minimizeButton();
    const CBtnEx* close = dialog.closeButton();

    const QImage wider = frameStrip({33, 28}, {0x555555, 0x666666, 0x777777, 0x888888});
    dialog.SetSkin(solidImage({80, 120}, 0x00AA00), true, false, wider, {}, {}, {}, {});
    EXPECT_EQ(dialog.size(), QSize(80, 120));
    // A new close strip rebuilds that button at its frame size of 33 × 28, while an empty minimise
    // image leaves the existing button in place.
    EXPECT_NE(dialog.closeButton(), close);
    EXPECT_EQ(dialog.closeButton()->size(), QSize(33, 28));
    EXPECT_EQ(dialog.minimizeButton(), minimize);
    QImage painted(dialog.size(), QImage::Format_RGB32);
    QPainter painter(&painted);
    // Painting uses the second background, so its green shows in the middle.
    dialog.eraseBackground(painter);
    painter.end();
    EXPECT_EQ(rgbAt(painted, 40, 60), 0x00AA00u);
}

TEST(CDlgEx, MaximiseFillsTheWorkAreaOrCentresTheMaximumSize) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    TestDialog dialog;
    // Initialisation takes the maximum width from the primary screen's work area and sets the
    // restore rectangle's left edge an eighth of that width in.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.m_maxWidth, work.width());
    EXPECT_EQ(dialog.restoreRect().left(), work.left() + work.width() / 8);

    dialog.m_maxWidth = work.width() + 500;  // wider than the work area: the whole width
    dialog.m_maxHeight = work.height() - 100;
    dialog.setGeometry(50, 60, 300, 200);
    dialog.SetCaptionLayout(30, 4, 5, 1, 0);
    EXPECT_TRUE(dialog.ToggleMaximize());
    // A maximum wider than the work area is limited to the full width, while a height 100 short is
    // centred, 50 pixels below the top.
    EXPECT_EQ(dialog.geometry(), QRect(work.left(), work.top() + 50, work.width(), work.height() - 100));

    const QRect before = dialog.restoreRect();
    EXPECT_FALSE(dialog.ToggleMaximize());
    EXPECT_EQ(dialog.geometry(), before);
}

TEST(CDlgEx, MaximiseButtonSwapsFaceAndTip) {
    TestDialog dialog;
    dialog.OnInitDialog();
    const QImage maximise = frameStrip({29, 27}, {0x0000AA, 0x0000AA, 0x0000AA, 0x0000AA});
    const QImage restore = frameStrip({29, 27}, {0x00AA00, 0x00AA00, 0x00AA00, 0x00AA00});
    dialog.resize(300, 200);
    dialog.SetSkin(solidImage({64, 96}, 0x0E1621), false, true, {}, {}, {}, maximise, restore);
    CBtnEx* button = dialog.maximizeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "最大化");
    // Each toggle swaps the tip text and repaints the face from the other strip: green for
    // restore, blue for maximise.
    dialog.ToggleMaximize();
    EXPECT_EQ(button->toolTip(), "还原");
    EXPECT_EQ(rgbAt(button->grab().toImage(), 10, 10), 0x00AA00u);
    dialog.ToggleMaximize();
    EXPECT_EQ(button->toolTip(), "最大化");
    EXPECT_EQ(rgbAt(button->grab().toImage(), 10, 10), 0x0000AAu);
}

}  // namespace

namespace {

TEST(CDlgEx, DoubleClicksToggleAndADragIsRemembered) {
    TestDialog dialog;
    dialog.SetCaptionLayout(30, 4, 5, 1, 0);
    dialog.SetResizable(true);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.SetSkin(solidImage({64, 96}, 0x0E1621), false, true, {}, {}, {}, {}, {});
    dialog.show();

    // Dragging by the caption moves the window, and the new place is where it restores to.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, {50, 10});
    // Built by hand so that the move carries the held left button in its buttons, making it a drag
    // of the caption pressed at (50, 10).
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), dialog.mapToGlobal(QPointF(80, 30)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, {80, 30});
    // The window moves by the cursor's offset of (30, 20), from 100,100 to 130,120, and that place
    // becomes the restore rectangle.
    EXPECT_EQ(dialog.pos(), QPoint(130, 120));
    EXPECT_EQ(dialog.restoreRect(), QRect(130, 120, 300, 200));

    QTest::mouseDClick(&dialog, Qt::LeftButton, {}, {150, 10});
    EXPECT_TRUE(dialog.isMaximised());
    // Row 100 lies below the 30-pixel caption, so a double-click there changes nothing.
    QTest::mouseDClick(&dialog, Qt::LeftButton, {}, {150, 100});  // below the band: nothing
    EXPECT_TRUE(dialog.isMaximised());
    QTest::mouseDClick(&dialog, Qt::LeftButton, {}, {150, 10});
    EXPECT_FALSE(dialog.isMaximised());
    // Restoring returns to the dragged position, not to the original 100,100.
    EXPECT_EQ(dialog.geometry(), QRect(130, 120, 300, 200));
}

}  // namespace
