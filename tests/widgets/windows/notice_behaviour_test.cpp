// What the notice pop-up does over time and under the player's hand, and what it remembers.
#include "NoticeFixture.h"
#include "launcher/messages/MessageTable.h"

#include <QTest>

#include <gtest/gtest.h>

// Lets googletest print a QString in a failed expectation as quoted UTF-8 text. Googletest finds
// it by argument-dependent lookup.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Upper bound for each qWaitFor poll. With the 100 ms periods of the timer tests, a whole cycle of
// showings ends well inside it.
constexpr int kWaitMs = 5000;

class NoticeTimersTest : public NoticeTest {
protected:
    // Both periods are set in the constructor, so they are in place before any test body calls
    // open(). At 100 ms each, the repeat tests stay short.
    NoticeTimersTest() {
        m_shownFor = std::chrono::milliseconds(100);
        m_hiddenFor = std::chrono::milliseconds(100);
    }
};

// Served without a repeat count, the notice closes by itself when its shown time ends. It never
// reappears, and the enabled setting stays "1" because running out of time is not the player
// dismissing it.
TEST_F(NoticeTimersTest, RepeatZeroShowsOnceThenClosesLeavingItEnabled) {
    serve(notice(QStringLiteral("正文"), ""));
    const auto dialog = open();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed(*dialog); }, kWaitMs));
    EXPECT_EQ(m_reappearances, 0);
    EXPECT_EQ(enabled(), u"1");
}

TEST_F(NoticeTimersTest, ComesBackAsOftenAsItsRepeatCountSays) {
    serve(notice(QStringLiteral("正文"), "", "2"));
    const auto dialog = open();
    // With a repeat count of "2" the notice appears three times: the first showing plus two
    // returns, which is why m_reappearances must read 2.
    int shown = 0;
    bool wasVisible = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Counts only a change from hidden to visible, so one showing that spans many polls
            // counts once.
            if (dialog->isVisible() && !wasVisible) {
                ++shown;
            }
            wasVisible = dialog->isVisible();
            return closed(*dialog);
        },
        kWaitMs));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(m_reappearances, 2);
    EXPECT_EQ(enabled(), u"1");
}

TEST_F(NoticeTimersTest, StaysAwayWhileTheMainWindowIsHidden) {
    serve(notice(QStringLiteral("正文"), "", "1"));
    const auto dialog = open();
    // The test waits for the hidden period, hides the owner, then waits until the shown period
    // starts again. The repeat is counted, yet the dialog stays invisible while its owner is
    // hidden, and it still closes when its time ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_hiddenTimer.isActive(); }, kWaitMs));
    m_owner.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_shownTimer.isActive(); }, kWaitMs));
    EXPECT_EQ(m_reappearances, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed(*dialog); }, kWaitMs));
}

TEST_F(NoticeTest, ComesBackWithTheMainWindowOnlyWhileItsTimeRuns) {
    serve(notice(QStringLiteral("正文"), ""));
    const auto dialog = open();
    dialog->hide();
    // WM_SHOWWINDOW with SW_PARENTOPENING is what the system sends when the owner is restored; a
    // notice whose time still runs shows again.
    dialog->handleMessage(WM_SHOWWINDOW, 1, SW_PARENTOPENING);
    EXPECT_TRUE(dialog->isVisible());

    // A minimised notice is closed (see the last test), so a later restore of the owner leaves it
    // hidden.
    dialog->handleMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    dialog->handleMessage(WM_SHOWWINDOW, 1, SW_PARENTOPENING);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(NoticeTest, AClickOnTitleTextOrLinkOpensTheLinkAndDismisses) {
    serve(notice(QStringLiteral("正文"), pictureAddress()));
    // A pointer to member lets one loop body click either label. The title and the more label each
    // open the link, close the notice and store "0".
    for (auto control : {&CPopInfoDlg::m_title, &CPopInfoDlg::m_more}) {
        const auto dialog = open();
        QTest::mouseClick(&(*dialog.*control), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(closed(*dialog));
        EXPECT_EQ(enabled(), u"0");
        // Shown again for the next control: the player's answer is forgotten by hand.
        settings::writeSetting(stateFile(), settings::program::kNoticeEnabled, u"1");
    }
    const auto dialog = open();
    QTest::mouseClick(&dialog->m_content, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(closed(*dialog));
    // The same link is expected three times: once from the title, once from the more label, once
    // from the content.
    EXPECT_EQ(m_opened, QStringList(3, QStringLiteral("http://example.test/news")));
}

TEST_F(NoticeTest, APictureOnlyNoticeOpensItsLinkFromThePictureAlone) {
    serve(notice({}, pictureAddress()));
    const auto dialog = open();
    ASSERT_EQ(dialog->Layout(), NoticeLayout::PictureOnly);
    // In the picture-only layout the content control spans the picture, so a click well inside it
    // opens the link.
    QTest::mouseClick(&dialog->m_content, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(closed(*dialog));
    EXPECT_EQ(m_opened, QStringList(QStringLiteral("http://example.test/news")));
}

TEST_F(NoticeTest, ClosedByThePlayerItStaysAwayUntilItsTextChanges) {
    serve(notice(QStringLiteral("正文"), ""));
    const auto first = open();
    ASSERT_TRUE(first->isVisible());
    // The close button dismisses the notice: the setting turns to "0" and no link is opened.
    QTest::mouseClick(first->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed(*first); }, kWaitMs));
    EXPECT_EQ(enabled(), u"0");
    EXPECT_TRUE(m_opened.isEmpty());

    const auto again = open();
    // Reopened with the same notice served, the check reports it dismissed and the dialog closes
    // unseen.
    EXPECT_EQ(again->Check(), NoticeCheck::Dismissed);
    EXPECT_TRUE(closed(*again));

    // A notice that differs only in the last argument given to notice() passes the check again. It
    // shows, and the setting returns to "1".
    serve(notice(QStringLiteral("正文"), "", "0", "n2"));
    const auto changed = open();
    EXPECT_EQ(changed->Check(), NoticeCheck::Valid);
    EXPECT_TRUE(changed->isVisible());
    EXPECT_EQ(enabled(), u"1");
}

TEST_F(NoticeTest, MinimisedItClosesWithoutDismissing) {
    serve(notice(QStringLiteral("正文"), ""));
    const auto dialog = open();
    // Unlike the close button, minimising leaves the setting at "1", so the next open still passes
    // the check.
    dialog->handleMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(closed(*dialog));
    EXPECT_EQ(enabled(), u"1");
    EXPECT_EQ(open()->Check(), NoticeCheck::Valid);
}

}  // namespace
