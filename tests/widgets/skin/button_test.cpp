/*
 * Checks how the skinned button picks and paints one frame of a four-frame horizontal strip, on a
 * parent of known colour so each grabbed pixel shows its source. The table maps states to frames:
 * normal 0, hover 1, pressed 2, disabled 3, and disabled wins over pressed. Further tests cover
 * key-coloured pixels in a stretched frame showing the parent, the mask built from the image, and
 * the text colour when disabled.
 */
#include "CBtnEx.h"
#include "SkinFixtures.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRgb kFrames[] = {0x101010, 0x202020, 0x303030, 0x404040};
const QRgb kParent = 0x00C000;

QImage fourFrames(QSize frame) {
    return frameStrip(frame, {kFrames[0], kFrames[1], kFrames[2], kFrames[3]});
}

enum class State { Normal, Hover, Pressed, Disabled, DisabledWhilePressed };

struct FrameCase {
    const char* name;
    State state;
    int frame;
};

void PrintTo(const FrameCase& row, std::ostream* out) {
    *out << row.name;
}

class ButtonFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(ButtonFrames, ShowTheStatesFrame) {
    const FrameCase& row = GetParam();
    PlainSurface parent(kParent);
    CBtnEx button(&parent);
    button.SetImage(fourFrames({20, 10}), true, false);
    parent.show();
    switch (row.state) {
        case State::Hover:
            QTest::mouseMove(&button, {5, 5});
            // An enter event is delivered by hand alongside the move, so the hover frame does not
            // depend on the window system reporting the pointer's arrival.
            QCoreApplication::sendEvent(&button, new QEnterEvent({5, 5}, {5, 5}, {5, 5}));
            break;
        case State::Pressed:
            button.setDown(true);
            break;
        case State::Disabled:
            button.setEnabled(false);
            break;
        case State::DisabledWhilePressed:
            button.setDown(true);
            button.setEnabled(false);
            break;
        case State::Normal:
            break;
    }
    if (row.state == State::Hover) {
        // Hover may take effect after the event returns, so the frame is polled for up to two
        // seconds before the exact check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentFrame() == CBtnEx::kHover; }, 2000));
    }
    EXPECT_EQ(button.currentFrame(), row.frame);
    // (10, 5) is the middle of a 20 × 10 frame, so its colour names the frame that was drawn.
    EXPECT_EQ(rgbAt(button.grab().toImage(), 10, 5), kFrames[row.frame]);
}

INSTANTIATE_TEST_SUITE_P(States, ButtonFrames,
                         testing::Values(FrameCase{"Normal", State::Normal, 0},
                                         FrameCase{"Hover", State::Hover, 1},
                                         FrameCase{"Pressed", State::Pressed, 2},
                                         FrameCase{"Disabled", State::Disabled, 3},
                                         FrameCase{"DisabledWins", State::DisabledWhilePressed, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CBtnEx, StretchedFrameKeepsTheKeyColourTransparent) {
    PlainSurface parent(kParent);
    CBtnEx button(&parent);
    // A 10 × 5 frame drawn at 40 × 20 is scaled four times each way. The single key pixel
    // therefore becomes the block (0,0) to (3,3), which shows the parent, while column 4 already
    // shows frame 0.
    button.setGeometry(30, 20, 40, 20);
    QImage strip = fourFrames({10, 5});
    strip.setPixel(0, 0, qRgb(255, 0, 255));  // frame 0's top-left pixel is transparent
    button.SetImage(strip, false, false);
    parent.show();
    const QImage painted = button.grab().toImage();
    EXPECT_EQ(painted.size(), QSize(40, 20));
    EXPECT_EQ(rgbAt(painted, 0, 0), kParent);  // the scaled key pixel shows the parent
    EXPECT_EQ(rgbAt(painted, 3, 3), kParent);
    EXPECT_EQ(rgbAt(painted, 4, 0), kFrames[0]);
    EXPECT_EQ(rgbAt(painted, 39, 19), kFrames[0]);
}

TEST(CBtnEx, ShapeFromImageLeavesOutBlackAndKeyPixels) {
    PlainSurface parent(kParent);
    CBtnEx button(&parent);
    QImage strip = fourFrames({10, 10});
    strip.setPixel(0, 0, qRgb(255, 0, 255));
    strip.setPixel(9, 9, qRgb(0, 0, 0));
    button.SetImage(strip, true, true);
    // Both the key-coloured pixel and the black one are left out of the mask, while an ordinary
    // pixel of frame 0 stays in.
    EXPECT_FALSE(button.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button.mask().contains(QPoint(9, 9)));
    EXPECT_TRUE(button.mask().contains(QPoint(5, 5)));
}

TEST(CBtnEx, TextIsGreyWhenDisabled) {
    PlainSurface parent(0xFFFFFF);
    CBtnEx button(&parent);
    button.SetImage(frameStrip({80, 30}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}), true, false);
    button.SetTextColour(0xFF0000);
    button.SetText("确定");
    parent.show();
    const auto hasColour = [](const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (rgbAt(image, x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    // Red text on white appears while the button is enabled; once it is disabled, no red pixel
    // remains and grey 0x6D6D6D appears instead.
    EXPECT_TRUE(hasColour(button.grab().toImage(), 0xFF0000));
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    EXPECT_FALSE(hasColour(disabled, 0xFF0000));
    EXPECT_TRUE(hasColour(disabled, 0x6D6D6D));
}

}  // namespace
