// The main game window of a real `vek` process, driven from outside the way the launcher's
// other processes drive it: window agents play the page frames and login processes, xdotool
// plays the player's mouse.
#include "GameWindows.h"
#include "LauncherProcess.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "WindowAgent.h"
#include "XWindows.h"
#include "platform/keys.h"
#include "platform/process.h"

#include <QElapsedTimer>
#include <QRect>

#include <optional>

#include <gtest/gtest.h>

namespace {

// The numbers as they travel between processes: a renumbering on one side must fail here.
constexpr quint32 kKeyDown = 256;
constexpr quint32 kSysCommand = 274;
constexpr quint64 kClose = 61536;
constexpr quint32 kAttachPage = 1026;
constexpr quint32 kSetMute = 1029;
constexpr quint64 kF5 = 116;

// A window acts on a posted message within milliseconds; the rest is for a loaded machine.
constexpr int kReactionTimeoutMs = 3000;

QString post(WindowHandle to, quint32 message, quint64 wParam, quint64 lParam) {
    return QStringLiteral("post %1 %2 %3 %4").arg(to).arg(message).arg(wParam).arg(lParam);
}

// What a page frame does to become a tab: a child of the main window first, then the request;
// once its browser exists it fills the main window's page area and shows itself.
void attachAsTab(Agent& page, WindowHandle main, QSize screen) {
    ASSERT_EQ(page.ask(QStringLiteral("attach %1 4 30").arg(main)), "attach 1");
    ASSERT_EQ(page.ask(post(main, kAttachPage, page.handle(), 0)), "post 1");
    // Without a window manager the work area is the whole screen.
    ASSERT_TRUE(waitUntil(
        [&] {
            return rectOf(page, main) == QRect({0, 0}, screen);
        },
        kReactionTimeoutMs))
        << "the main window did not maximise: " << testing::PrintToString(rectOf(page, main));
    const QRect area = pageArea(screen);
    ASSERT_EQ(page.ask(QStringLiteral("move %1 %2 %3 %4 %5")
                           .arg(page.handle())
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area.width())
                           .arg(area.height())),
              "move 1");
    ASSERT_EQ(page.ask("show"), "show");
}

bool mapped(Agent& page) {
    return page.ask("mapped " + page.id()) == "mapped 1";
}

// The first line that starts with "msg <message>", waiting for it.
QString messageTo(Agent& page, quint32 message) {
    return page.take(QStringLiteral("msg %1").arg(message), kReactionTimeoutMs);
}

// Shown as the main window's tab: mapped, its child, over the whole page area.
testing::AssertionResult shownAsTab(Agent& page, WindowHandle main, QSize screen) {
    const bool placed = waitUntil(
        [&] { return mapped(page) && rectOf(page, page.handle()) == pageArea(screen); }, kReactionTimeoutMs);
    const WindowHandle parent = treePlaceOf(page.handle()).parent;
    if (placed && parent == main) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << (mapped(page) ? "mapped" : "not mapped") << " at "
                                       << testing::PrintToString(rectOf(page, page.handle())) << ", X parent "
                                       << parent << " (main window " << main << ")";
}

// Let go by the main window: hidden, back at the root, then told to close.
testing::AssertionResult releasedAndClosed(Agent& page) {
    const QString closing = messageTo(page, kSysCommand);
    const TreePlace place = treePlaceOf(page.handle());
    const bool shown = mapped(page);
    if (closing == QStringLiteral("msg %1 %2 0").arg(kSysCommand).arg(kClose) && !shown && place.root != 0 &&
        place.parent == place.root) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "received \"" << closing.toStdString() << "\", " << (shown ? "mapped" : "not mapped")
           << ", X parent " << place.parent << " (root " << place.root << ")";
}

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
        // The start-up network check connects to the simulator.
        ASSERT_TRUE(m_simulator.start());
        // This launcher runs from the build's program folder, which a notice would write to.
        m_simulator.setBehaviour("client", "/notice/vek.txt", "404");
        m_screen = displaySize();
        ASSERT_TRUE(m_screen.isValid());
        m_vek.emplace();
        // The agents play the login processes here: the real first one goes once it has said
        // whose it is, before its login window could come between the test's clicks.
        ASSERT_FALSE(m_vek->diagnostic("page role for the main window").isEmpty())
            << m_vek->diagnostics().toStdString();
        for (const qint64 login : processesRunningImage(QStringLiteral(VEK_PROGRAM_FOLDER "/vek"))) {
            if (login != m_vek->pid()) {
                terminateProcess(login);
            }
        }
    }

    // The main window over the whole screen, as xdotool clicks into it.
    XWindow maximised(WindowHandle main) const { return {QString::number(main), QRect({0, 0}, m_screen)}; }

    TempHome m_home;
    SimulatorProcess m_simulator;
    QSize m_screen;
    std::optional<LauncherProcess> m_vek;
};

TEST_F(MainWindow, StartsTheFirstLoginWithItsOwnHandle) {
    Agent observer("Observer", "Frame", true);
    const WindowHandle main = mainWindowOf(observer);
    ASSERT_NE(main, 0u) << m_vek->diagnostics().toStdString();
    // Off the screen, and off the taskbar, until a page arrives.
    EXPECT_EQ(observer.ask(QStringLiteral("mapped %1").arg(main)), "mapped 0");

    EXPECT_EQ(m_vek->diagnostic("page role for the main window"),
              QStringLiteral("vek.startup: page role for the main window %1 arguments "
                             "QList(\"/newgm\", \"/%1\", \"/0\")")
                  .arg(main));
}

TEST_F(MainWindow, TakesAPageAsItsTabAndReleasesItWhenClosed) {
    Agent page("Page", "Frame", true);
    const WindowHandle main = mainWindowOf(page);
    ASSERT_NE(main, 0u) << m_vek->diagnostics().toStdString();
    attachAsTab(page, main, m_screen);
    EXPECT_TRUE(shownAsTab(page, main, m_screen));
    EXPECT_EQ(messageTo(page, kSetMute), QStringLiteral("msg %1 0 0").arg(kSetMute));

    // A login giving up now leaves the window to its tab; the key posted behind it shows both
    // were handled, the key passed on exactly as it came.
    const quint64 keyLParam = KeyMessageLParam(0x3F, false, false);
    ASSERT_EQ(page.ask(post(main, kSysCommand, kClose, LAUNCHER_MARKER)), "post 1");
    ASSERT_EQ(page.ask(post(main, kKeyDown, kF5, keyLParam)), "post 1");
    EXPECT_EQ(messageTo(page, kKeyDown),
              QStringLiteral("msg %1 %2 %3").arg(kKeyDown).arg(kF5).arg(keyLParam));
    ASSERT_TRUE(m_vek->running());

    // The caption's close button sits in the top-right corner.
    ASSERT_TRUE(clickInWindow(maximised(main), {m_screen.width() - 10, 12}));
    ASSERT_TRUE(answerMessageBox({QString::number(main)}, BoxButton::First));
    EXPECT_TRUE(releasedAndClosed(page));
    EXPECT_TRUE(m_vek->exitsCleanly());
    // Let go before the main window went, so the page outlived it.
    EXPECT_EQ(page.ask("iswindow " + page.id()), "iswindow 1");
}

TEST_F(MainWindow, ClosingTheShownOfTwoTabsReleasesItAndShowsTheOther) {
    Agent alice("Alice", "Frame", true), bob("Bob", "Frame", true);
    const WindowHandle main = mainWindowOf(alice);
    ASSERT_NE(main, 0u) << m_vek->diagnostics().toStdString();
    const QString copyData = QStringLiteral("copydata %1 ").arg(main);
    ASSERT_EQ(numbersOf(alice.ask(copyData + "S1-alice 2000")).value(0), 1);
    attachAsTab(alice, main, m_screen);
    EXPECT_TRUE(shownAsTab(alice, main, m_screen));
    ASSERT_EQ(numbersOf(bob.ask(copyData + "S1-bob 2000")).value(0), 1);
    attachAsTab(bob, main, m_screen);
    EXPECT_TRUE(shownAsTab(bob, main, m_screen)) << "the new tab";
    EXPECT_TRUE(waitUntil([&] { return !mapped(alice); }, kReactionTimeoutMs)) << "the other tab is hidden";

    // The strip starts 120 px past the title's width less 80 and its tabs are 189 px wide:
    // x = 370 lies in the second tab for any title narrower than 140 px.
    ASSERT_TRUE(clickInWindow(maximised(main), {370, 14}, 2));
    ASSERT_TRUE(answerMessageBox({QString::number(main)}, BoxButton::First));
    EXPECT_TRUE(releasedAndClosed(bob));
    EXPECT_TRUE(shownAsTab(alice, main, m_screen)) << "the tab left";
    EXPECT_TRUE(m_vek->running());
}

TEST_F(MainWindow, EndsWhenItsFirstLoginGivesUp) {
    Agent login("Login", "Frame", true);
    const WindowHandle main = mainWindowOf(login);
    ASSERT_NE(main, 0u) << m_vek->diagnostics().toStdString();
    ASSERT_FALSE(m_vek->diagnostic("page role for the main window").isEmpty());

    QElapsedTimer sincePost;
    sincePost.start();
    ASSERT_EQ(login.ask(post(main, kSysCommand, kClose, LAUNCHER_MARKER)), "post 1");
    EXPECT_TRUE(m_vek->exitsCleanly());
    EXPECT_LT(sincePost.elapsed(), 2000);
}

TEST_F(MainWindow, AcceptsEachAccountOnceWhicheverProcessSendsIt) {
    Agent first("Login 1", "Frame", true), second("Login 2", "Frame", true);
    const WindowHandle main = mainWindowOf(first);
    ASSERT_NE(main, 0u) << m_vek->diagnostics().toStdString();
    const QString to = QStringLiteral("copydata %1 ").arg(main);

    struct Case {
        Agent& sender;
        const char* account;
        qint64 answer;
    };
    const Case cases[] = {
        {first, "S1-alice", 1},
        {first, "S1-alice", 0},
        {second, "S1-alice", 0},
        {second, "S2-alice", 1},
        // Case matters: two accounts differing only in case are two accounts.
        {first, "S1-Alice", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbersOf(c.sender.ask(to + c.account + " 2000")).value(0), c.answer) << c.account;
    }
    EXPECT_TRUE(m_vek->running());
}

}  // namespace
