/*
 * Drives CMessageBox through RunMessageBox, which shows the box modally and returns its result.
 * runBox queues a zero-delay timer before that call, so the callback runs inside the modal loop.
 * The callback finds the box as the active modal widget, then clicks, presses Esc, or inspects the
 * layout and closes it. The tables check which button ends each box type with which result, and
 * where the buttons sit. They also check which default texts show and how the text's size drives
 * the box's width, height and line placement.
 */
#include "CMessageBox.h"
#include "SkinFixtures.h"
#include "platform/DialogResult.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QSize kButtonFrame{80, 30};
const QRgb kBody = 0xF4F7FB;

// Runs a box with plain test images and lets `act` play the player once it is on screen.
int runBox(const QString& text, int type, const std::function<void(CMessageBox&)>& act,
           const QString& text1 = {}, const QString& text2 = {}) {
    // Fires once the modal loop started by RunMessageBox is processing events.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    // Button and close images are strips of four equal frames. The body is solid kBody, so any
    // other colour inside it counts as ink.
    const QImage button = frameStrip(kButtonFrame, {0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB});
    const QImage close = frameStrip({29, 27}, {0x445566, 0x445566, 0x445566, 0x445566});
    return RunMessageBox(130, solidImage({64, 96}, kBody), close, button, button, nullptr, text, "Vektra",
                         type, 0, text1, text2);
}

struct ResultCase {
    const char* name;
    int type;
    int buttonPressed;  // 1, 2, 0 for the close button, -1 for the Esc key
    int result;
};

void PrintTo(const ResultCase& row, std::ostream* out) {
    *out << row.name;
}

class MessageBoxResults : public testing::TestWithParam<ResultCase> {};

TEST_P(MessageBoxResults, EndWithTheButtonsResult) {
    const ResultCase& row = GetParam();
    const int result = runBox("问题", row.type, [&row](CMessageBox& box) {
        if (row.buttonPressed == -1) {
            QTest::keyClick(&box, Qt::Key_Escape);
            return;
        }
        // 1 and 2 pick the box's own buttons, and 0 asks the box for its close button, which must
        // exist.
        CBtnEx* button = row.buttonPressed == 1   ? &box.m_btn1
                         : row.buttonPressed == 2 ? &box.m_btn2
                                                  : box.closeButton();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(result, row.result);
}

// As the names show, type 4 is yes/no, 1 is ok/cancel and 0 is a single button. Closing or
// pressing Esc ends every type with IDCANCEL.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxResults,
    testing::Values(ResultCase{"YesNoYes", 4, 1, IDYES}, ResultCase{"YesNoNo", 4, 2, IDNO},
                    ResultCase{"YesNoClosed", 4, 0, IDCANCEL}, ResultCase{"OkCancelOk", 1, 1, IDOK},
                    ResultCase{"OkCancelCancel", 1, 2, IDCANCEL}, ResultCase{"OneButtonOk", 0, 1, IDOK},
                    ResultCase{"OneButtonClosed", 0, 0, IDCANCEL},
                    ResultCase{"YesNoEscape", 4, -1, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    int type;
    QString text1, text2;
    bool twoButtons;
    QString shown1, shown2;
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

class MessageBoxButtons : public testing::TestWithParam<LayoutCase> {};

TEST_P(MessageBoxButtons, ShowDefaultsOrGivenTexts) {
    const LayoutCase& row = GetParam();
    runBox(
        "一行", row.type,
        [&row](CMessageBox& box) {
            const int bw = kButtonFrame.width();
            const int width = box.width();
            // Buttons sit 30 pixels above the bottom edge. A pair is split 20 pixels around the
            // centre, so in a 220-wide box they sit at x = 20 and x = 120.
            const int top = box.height() - 30 - kButtonFrame.height();
            EXPECT_EQ(box.m_btn1.buttonText(), row.shown1);
            if (row.twoButtons) {
                EXPECT_EQ(box.m_btn1.geometry(), QRect(width / 2 - 10 - bw, top, bw, kButtonFrame.height()));
                EXPECT_EQ(box.m_btn2.geometry(), QRect(width / 2 + 10, top, bw, kButtonFrame.height()));
                EXPECT_EQ(box.m_btn2.buttonText(), row.shown2);
                EXPECT_TRUE(box.m_btn2.isVisible());
            } else {
                EXPECT_EQ(box.m_btn1.geometry(), QRect((width - bw) / 2, top, bw, kButtonFrame.height()));
                EXPECT_FALSE(box.m_btn2.isVisible());
            }
            box.close();
        },
        row.text1, row.text2);
}

// Empty texts fall back to the type's defaults, and given texts show as they are whatever the
// type.
INSTANTIATE_TEST_SUITE_P(Types, MessageBoxButtons,
                         testing::Values(LayoutCase{"YesNoDefaults", 4, "", "", true, "是", "否"},
                                         LayoutCase{"OkCancelDefaults", 1, "", "", true, "确定", "取消"},
                                         LayoutCase{"GivenTexts", 4, "确定", "查看帮助", true, "确定",
                                                    "查看帮助"},
                                         LayoutCase{"OneButton", 0, "", "", false, "确定", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CMessageBox, NarrowOneLineMessageTakesTheButtonsWidth) {
    runBox("短", 0, [](CMessageBox& box) {
        const QFontMetrics metrics(box.font());
        // A one-line message narrower than two buttons gives a width of 2 × 80 + 60 = 220. The
        // height is 3 per line plus 90 plus the text and button heights.
        EXPECT_EQ(box.width(), 2 * kButtonFrame.width() + 60);
        EXPECT_EQ(box.height(), 3 * 1 + 90 + metrics.size(0, "短").height() + kButtonFrame.height());
        box.close();
    });
}

TEST(CMessageBox, LinesStartAt55AndStandThreePixelsApart) {
    // Two lines of 40 wide characters are wider than 220, so the width follows the text instead:
    // its width plus 60.
    const QString text = QString(40, u'宽') + "\n" + QString(40, u'宽');
    runBox(text, 0, [&text](CMessageBox& box) {
        EXPECT_EQ(box.m_lines, 2);
        const QSize size = QFontMetrics(box.font()).size(0, text);
        EXPECT_EQ(box.width(), size.width() + 60);
        // Half of the two-line block is taken as one line's height.
        const int lineHeight = size.height() / 2;
        const QImage painted = box.grab().toImage();
        const auto inkInRows = [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                // Scans only between the 30-pixel side margins, comparing each pixel with the body
                // colour.
                for (int x = 30; x < box.width() - 30; ++x) {
                    if (rgbAt(painted, x, y) != kBody) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_FALSE(inkInRows(40, 55));
        EXPECT_TRUE(inkInRows(55, 55 + lineHeight));
        EXPECT_TRUE(inkInRows(55 + lineHeight + 3, 55 + 2 * lineHeight + 3));
        // Nothing may be drawn below the second line, down to the buttons' top edge.
        EXPECT_FALSE(inkInRows(55 + 2 * lineHeight + 3, box.height() - 30 - kButtonFrame.height()));
        box.close();
    });
}

TEST(ShowMessageBox, TestsCanAnswerTheNextBox) {
    // Answers the next ShowMessageBox call with no input needed. It is cleared afterwards so it
    // cannot carry over to other tests.
    SetNextMessageBoxAnswer(IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "问题", "Vektra", 4), IDNO);
    SetNextMessageBoxAnswer(std::nullopt);
}

}  // namespace
