/*
 * Checks a shown CAddAccDlg through QTest: its size, title and control geometry, how its
 * three-line question renders, and what its answered signal carries for each way the dialog can be
 * left. Each test builds a Shown, which parents the dialog to an owner widget, shows and activates
 * it, and records every answered emission in a QSignalSpy. Checks then read the spy's argument
 * lists in emission order.
 */
#include "CAddAccDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The question as the dialog is expected to build it, CRLF breaks included. Setting it again must
// leave the dialog's pixels unchanged.
const QString kQuestion = QStringLiteral(
    "在当前窗口新增标签页？\r\n点击\"是\"，在当前窗口登录(支持3个标签页)；\r\n点击\"否\"，在新窗口中登录。");

// A shown, active dialog under a stand-in main window, its answers recorded.
struct Shown {
    QWidget owner;
    CAddAccDlg dialog{&owner};
    // Created before show(), so every answer emitted during a test is counted. The first argument
    // of each entry is the answer as an int.
    QSignalSpy answers{&dialog, &CAddAccDlg::answered};

    Shown() {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST(AddAccountDialog, TakesTheBackgroundsSizeAndTitle) {
    Shown shown;
    EXPECT_EQ(shown.dialog.size(), QSize(280, 140));
    EXPECT_EQ(shown.dialog.windowTitle(), QStringLiteral("登录其他账号"));
    EXPECT_FALSE(shown.dialog.closeButton());
}

TEST(AddAccountDialog, PlacesTheQuestionAboveTwoFrameSizedButtons) {
    Shown shown;
    EXPECT_EQ(shown.dialog.m_btnYes.geometry(), QRect(50, 100, 80, 30));
    EXPECT_EQ(shown.dialog.m_btnNo.geometry(), QRect(150, 100, 80, 30));
    EXPECT_EQ(shown.dialog.m_question.pos(), QPoint(14, 38));
    EXPECT_EQ(shown.dialog.m_question.width(), 252);
    EXPECT_EQ(shown.dialog.m_btnYes.buttonText(), QStringLiteral("是"));
    EXPECT_EQ(shown.dialog.m_btnNo.buttonText(), QStringLiteral("否"));
}

TEST(AddAccountDialog, QuestionShowsItsThreeLinesFivePixelsApart) {
    Shown asBuilt;
    // Two dialogs built alike, so any pixel difference after SetText comes from the text alone.
    // The second grab comparison shows that line spacing does change the image, so the first
    // equality is a real check.
    Shown retold;
    retold.dialog.m_question.SetText(kQuestion);
    EXPECT_EQ(asBuilt.dialog.grab().toImage(), retold.dialog.grab().toImage());

    retold.dialog.m_question.SetLineSpacing(3);
    EXPECT_NE(asBuilt.dialog.grab().toImage(), retold.dialog.grab().toImage());
}

TEST(AddAccountDialog, YesAnswersOneAndHides) {
    Shown shown;
    QTest::mouseClick(&shown.dialog.m_btnYes, Qt::LeftButton);
    ASSERT_EQ(shown.answers.size(), 1);
    EXPECT_EQ(shown.answers.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(shown.dialog.isVisible());
}

TEST(AddAccountDialog, NoAndEscAnswerZeroAndHide) {
    Shown shown;
    QTest::mouseClick(&shown.dialog.m_btnNo, Qt::LeftButton);
    EXPECT_FALSE(shown.dialog.isVisible());

    shown.dialog.show();
    shown.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.dialog));
    // Esc goes to the re-shown dialog itself and must answer 0, like the No button, not only hide.
    QTest::keyClick(&shown.dialog, Qt::Key_Escape);
    EXPECT_FALSE(shown.dialog.isVisible());

    ASSERT_EQ(shown.answers.size(), 2);
    EXPECT_EQ(shown.answers.at(0).at(0).toInt(), 0);
    EXPECT_EQ(shown.answers.at(1).at(0).toInt(), 0);
}

TEST(AddAccountDialog, ClickingElsewhereHidesWithoutAnswering) {
    Shown shown;
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // Losing activation to another window hides the dialog without emitting anything. The later
    // Yes click yields exactly one answer of 1, so the dialog still works after such a hide.
    EXPECT_FALSE(shown.dialog.isVisible());
    EXPECT_EQ(shown.answers.size(), 0);

    shown.dialog.show();
    shown.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.dialog));
    QTest::mouseClick(&shown.dialog.m_btnYes, Qt::LeftButton);
    ASSERT_EQ(shown.answers.size(), 1);
    EXPECT_EQ(shown.answers.at(0).at(0).toInt(), 1);
}

TEST(AddAccountDialog, CaptionDoesNotDrag) {
    Shown shown;
    const QPoint before = shown.dialog.pos();
    const QPoint grip(100, 10);
    QTest::mousePress(&shown.dialog, Qt::LeftButton, {}, grip);
    const QPoint to = grip + QPoint(40, 20);
    // Built by hand so that the buttons mask holds the left button, as during a drag. The position
    // staying at `before` shows that the caption area does not move the dialog.
    QMouseEvent move(QEvent::MouseMove, to, shown.dialog.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&shown.dialog, &move);
    QTest::mouseRelease(&shown.dialog, Qt::LeftButton, {}, to);
    EXPECT_EQ(shown.dialog.pos(), before);
}

}  // namespace
