// The launcher on a player's desktop, under window managers (openbox, xfwm4) and on bare X: a
// whole evening's journey, hiding and bringing back, fullscreen, and the second start where the
// desktop has no tray.
#include "Journey.h"
#include "WaitUntil.h"
#include "WindowManager.h"

#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The window manager the desktop runs, none for bare X.
class Desktop : public Journey, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (!GetParam().empty() &&
            QStandardPaths::findExecutable(QString::fromStdString(GetParam())).isEmpty()) {
            GTEST_SKIP() << GetParam() << " is not installed (scripts/deps.sh installs it)";
        }
        Journey::SetUp();
        if (!GetParam().empty()) {
            m_manager.emplace(m_home.path(), QString::fromStdString(GetParam()));
            ASSERT_TRUE(m_manager->running()) << GetParam();
        }
    }

    std::optional<WindowManager> m_manager;
};

// A player's evening: two accounts logged in, the first tab shown again, everything hidden and
// brought back, then the launcher closed with its caption's button: every page process ends
// with it and no window of it is left behind.
TEST_P(Desktop, TwoAccountsASwitchTheBossKeyAndQuitLeaveNothingBehind) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    const WindowHandle alice = shownFrame(1);
    ASSERT_NE(alice, 0u);
    nextLoginAs("S1-bob");
    addAccountHere();
    const WindowHandle bob = shownFrame(2);
    ASSERT_NE(bob, 0u);
    EXPECT_NE(bob, alice) << "the new tab in front";
    ASSERT_TRUE(clickInWindow(mainWindow(), kFirstTab));
    EXPECT_TRUE(waitUntil([&] { return shownFrame(2) == alice; }, kReactionTimeoutMs))
        << "the first tab clicked";

    ASSERT_TRUE(pressKeys("F10"));
    ASSERT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));
    ASSERT_TRUE(pressKeys("F10"));
    ASSERT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));
    EXPECT_EQ(shownFrame(2), alice) << "the tab shown before is shown again";

    // The caption's close button sits in the top-right corner; "是" quits.
    ASSERT_TRUE(clickInWindow(mainWindow(), {mainWindow().geometry.width() - 10, 12}));
    ASSERT_TRUE(answerMessageBox({QString::number(m_main)}, BoxButton::First));
    EXPECT_TRUE(m_vek->exitsCleanly());
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().isEmpty(); }, kReactionTimeoutMs))
        << testing::PrintToString(pageProcesses());
    EXPECT_EQ(m_observer.ask(QStringLiteral("iswindow %1").arg(m_main)), "iswindow 0");
    EXPECT_FALSE(waitForWindow(QStringLiteral("Vektra"), 1000)) << "a window of the launcher was left";
}

// The boss key hides the window the tabs live in and brings it back: the same X window, with
// every tab's process and game still in it, however often the player does it; a login for a
// further account hides and comes back with it.
TEST_P(Desktop, TheBossKeyHidesEverythingAndBringsItAllBack) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    nextLoginAs("S1-bob");
    addAccountHere();
    const WindowHandle bob = shownFrame(2);
    ASSERT_NE(bob, 0u);
    // A third login that waits for the player: the one window of that title but the main
    // window and its tabs.
    QStringList passedOver{QString::number(m_main)};
    for (const ChildWindow& frame : tabFrames(2)) {
        passedOver << QString::number(frame.id);
    }
    nextLoginAt("/index.html");
    addAccountHere();
    const auto login = waitForWindow(QStringLiteral("Vektra"), kLoginTimeoutMs, passedOver);
    ASSERT_TRUE(login);
    const WindowHandle loginWindow = login->id.toUInt();
    const QList<qint64> processes = pageProcesses();
    ASSERT_EQ(processes.size(), 3);

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(pressKeys("F10"));
        ASSERT_TRUE(waitUntil([&] { return !mapped(m_main) && !mapped(loginWindow); }, kReactionTimeoutMs))
            << "hidden, round " << round << "; " << m_vek->diagnostics().toStdString();
        ASSERT_TRUE(pressKeys("F10"));
        ASSERT_TRUE(waitUntil([&] { return mapped(m_main) && mapped(loginWindow); }, kReactionTimeoutMs))
            << "shown again, round " << round << "; " << m_vek->diagnostics().toStdString();
    }
    EXPECT_EQ(shownFrame(2), bob);
    EXPECT_EQ(pageProcesses(), processes);
    EXPECT_FALSE(m_vek->diagnostics().contains("the main window has gone"))
        << m_vek->diagnostics().toStdString();
}

// The page's fullscreen covers the whole screen, panels too where a window manager keeps
// them; showing another tab or Esc leaves it, the page included.
TEST_P(Desktop, FullscreenCoversTheScreenUntilAnotherTabOrEsc) {
    ASSERT_TRUE(launchAt("/login-auto.htm?account=S1-alice&game=game-fullscreen.htm"))
        << m_vek->diagnostics().toStdString();
    const WindowHandle alice = shownFrame(1);
    ASSERT_NE(alice, 0u);
    ASSERT_TRUE(
        waitUntil([&] { return requestsFor("/game-fullscreen.htm?S1-alice") == 1; }, kLoginTimeoutMs));
    nextLoginAs("S1-bob");
    addAccountHere();
    const WindowHandle bob = shownFrame(2);
    ASSERT_NE(bob, 0u);
    const QRect pageArea = mainPageArea();
    const XWindow alicesPage{QString::number(alice), pageArea.translated(mainWindow().geometry.topLeft())};
    const auto childrenOfMain = [&] {
        std::string text;
        for (const ChildWindow& child : childWindowsOf(m_main)) {
            text += std::to_string(child.id) + "@" + testing::PrintToString(child.rect) +
                    (child.mapped ? "+ " : "- ");
        }
        return text;
    };
    // The page shown, where it is; the window manager's own state says it is fullscreen.
    const auto shows = [&](WindowHandle page, const QRect& area, bool fullscreen) {
        const QList<ChildWindow> children = childWindowsOf(m_main);
        const bool placed = std::any_of(children.begin(), children.end(), [&](const ChildWindow& child) {
            return child.id == page && child.mapped && child.rect == area;
        });
        return placed &&
               (!m_manager ||
                WindowStates(QString::number(m_main)).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")) ==
                    fullscreen);
    };

    int round = 0;
    for (const char* leave : {"ctrl+Tab", "Escape"}) {
        // Elsewhere on the tab each time: two clicks in one place make a double click.
        ASSERT_TRUE(clickInWindow(mainWindow(), kFirstTab + QPoint(30 * round++, 0)));
        ASSERT_TRUE(waitUntil([&] { return shows(alice, pageArea, false); }, kReactionTimeoutMs))
            << leave << "; " << childrenOfMain() << m_vek->diagnostics().toStdString();
        const int entered = requestsFor("/fullscreen?1");
        ASSERT_TRUE(
            clickInWindow(alicesPage, {alicesPage.geometry.width() / 2, alicesPage.geometry.height() / 2}));
        ASSERT_TRUE(
            waitUntil([&] { return requestsFor("/fullscreen?1") == entered + 1; }, kReactionTimeoutMs))
            << leave;
        EXPECT_TRUE(waitUntil(
            [&] {
                return shows(alice, QRect({0, 0}, m_screen), true);
            },
            kReactionTimeoutMs))
            << "the page over the caption too: " << leave;

        const int left = requestsFor("/fullscreen?0");
        ASSERT_TRUE(pressKeys(leave));
        EXPECT_TRUE(waitUntil([&] { return requestsFor("/fullscreen?0") == left + 1; }, kReactionTimeoutMs))
            << "the page left fullscreen too: " << leave;
        const WindowHandle shown = QString(leave) == "Escape" ? alice : bob;
        EXPECT_TRUE(waitUntil([&] { return shows(shown, pageArea, false); }, kReactionTimeoutMs)) << leave;
    }
}

// A desktop without a tray leaves a hidden launcher no way back but the boss key: starting the
// program again brings it back instead of opening a second one. With a tray (fluxbox has one)
// the icon is the way back, and a second start opens a second launcher as ever.
TEST_P(Desktop, ASecondStartBringsTheHiddenLauncherBackUnlessThereIsATray) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    ASSERT_TRUE(pressKeys("F10"));
    ASSERT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));

    LauncherProcess second(m_folder + "/vek", {"/vekD"}, "vek.startup=true");
    if (m_observer.ask("tray") == "tray 1") {
        EXPECT_TRUE(waitUntil([&] { return numbersOf(m_observer.ask("find #32770 Vektra")).size() == 2; },
                              kLoginTimeoutMs))
            << second.diagnostics().toStdString();
        EXPECT_FALSE(mapped(m_main));
        return;
    }
    EXPECT_TRUE(second.exitsCleanly(kLoginTimeoutMs)) << second.diagnostics().toStdString();
    EXPECT_TRUE(second.diagnostics().contains(QStringLiteral("launcher %1 shown again").arg(m_main)))
        << second.diagnostics().toStdString();
    EXPECT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));
    EXPECT_EQ(m_observer.ask("find #32770 Vektra"), QStringLiteral("find %1").arg(m_main));
}

// What a click on the notification icon posts brings a minimised window back at once.
TEST_P(Desktop, OneTrayClickBringsAMinimisedWindowBack) {
    if (!m_manager) {
        GTEST_SKIP() << "only a window manager minimises";
    }
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    constexpr quint32 kSysCommand = 0x0112, kTrayNotify = 1025, kLeftButtonUp = 0x0202;
    constexpr quint64 kMinimize = 0xF020;
    ASSERT_EQ(m_observer.ask(QStringLiteral("post %1 %2 %3 0").arg(m_main).arg(kSysCommand).arg(kMinimize)),
              "post 1");
    ASSERT_TRUE(waitUntil([&] { return !mapped(m_main); }, kReactionTimeoutMs));
    ASSERT_EQ(
        m_observer.ask(QStringLiteral("post %1 %2 1 %3").arg(m_main).arg(kTrayNotify).arg(kLeftButtonUp)),
        "post 1");
    EXPECT_TRUE(waitUntil([&] { return mapped(m_main); }, kReactionTimeoutMs));
}

// The caption moves the window only when it is dragged, and the window comes back where the
// player left it, after a maximise and after the boss key alike.
TEST_P(Desktop, TheWindowMovesOnlyWhenDraggedAndComesBackWhereItWasLeft) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    const auto windowRect = [&] { return rectOf(m_observer, m_main); };
    const auto settlesAt = [&](const QRect& rect) {
        return waitUntil([&] { return windowRect() == rect; }, kReactionTimeoutMs);
    };
    // Between the tab strip and the caption's links and buttons.
    const QPoint caption(450, 12);
    const auto on = [&](const QRect& rect) { return XWindow{QString::number(m_main), rect}; };

    const QRect maximised = windowRect();
    ASSERT_TRUE(clickInWindow(mainWindow(), caption, 1, 2));
    ASSERT_TRUE(waitUntil([&] { return windowRect().width() < maximised.width(); }, kReactionTimeoutMs));
    const QRect restored = windowRect();

    // A click alone, right after the double click, moves nothing.
    ASSERT_TRUE(clickInWindow(on(restored), caption));
    QThread::msleep(500);
    EXPECT_EQ(windowRect(), restored);

    const QRect dragged = restored.translated(100, 60);
    ASSERT_TRUE(dragInWindow(on(restored), caption, caption + QPoint(100, 60)));
    ASSERT_TRUE(settlesAt(dragged)) << testing::PrintToString(windowRect());

    ASSERT_TRUE(clickInWindow(on(dragged), caption, 1, 2));
    ASSERT_TRUE(settlesAt(maximised)) << "maximised";
    ASSERT_TRUE(clickInWindow(mainWindow(), caption, 1, 2));
    EXPECT_TRUE(settlesAt(dragged)) << testing::PrintToString(windowRect());

    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(pressKeys("F10"));
        ASSERT_TRUE(waitUntil([&] { return mapped(m_main) == (press == 1); }, kReactionTimeoutMs));
    }
    EXPECT_TRUE(settlesAt(dragged)) << testing::PrintToString(windowRect());
}

// Bare X, openbox and xfwm4 always; more window managers to try by hand, named in
// VEK_EXTRA_WINDOW_MANAGERS ("fluxbox").
std::vector<std::string> windowManagers() {
    std::vector<std::string> managers{"", "openbox", "xfwm4"};
    for (const QString& extra :
         qEnvironmentVariable("VEK_EXTRA_WINDOW_MANAGERS").split(' ', Qt::SkipEmptyParts)) {
        managers.push_back(extra.toStdString());
    }
    return managers;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Desktop, testing::ValuesIn(windowManagers()), [](const auto& info) {
    return info.param.empty() ? std::string("BareX") : info.param;
});

}  // namespace
