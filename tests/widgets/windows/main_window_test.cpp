/*
 * Tests the tabbed main window COraven3Dlg by sending it launcher messages through handleMessage
 * and PreTranslateMessage, by QTest mouse and key events, and by calling its tab, menu and hotkey
 * methods directly. The MainWindow fixture declares Recorder, Boxes and the window in that order.
 * The services and the message-box answerer therefore exist before the window is built and are
 * destroyed after it. Recorder captures each outward request: started launches, login reports,
 * opened addresses and cache clearings. Boxes answers every message box with a chosen value and
 * records it. Most tests attach pages with addTab, because a tab exists only once its page
 * arrives.
 */
#include "CMessageBox.h"
#include "COraven3Dlg.h"
#include "LoginProcess.h"
#include "LoginReport.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/x11/WindowHandles.h"

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

// Lets gtest show QString values in failure messages as quoted text instead of raw bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Page handles attached as tabs. Later tests contrast them with 0 and with a value wider than 32
// bits, which the window does not attach.
constexpr WindowHandle kPageA = 0x500001;
constexpr WindowHandle kPageB = 0x500002;
constexpr WindowHandle kPageC = 0x500003;
constexpr WindowHandle kHall = 0x5000FF;

// Login reports arrive on threads that may outlive the test that caused them.
struct SentReports {
    // Guards addresses, since sendLoginReport runs on threads other than the test's.
    std::mutex mutex;
    QStringList addresses;
};

// What the window asked of the rest of the launcher.
struct Recorder {
    QStringList started;
    // Shared and captured by value in sendLoginReport, so a report thread that finishes after this
    // Recorder is gone still writes into live storage.
    std::shared_ptr<SentReports> reports = std::make_shared<SentReports>();
    QStringList opened;
    int cacheClearings = 0;
    qint64 nextPid = 4000;
    bool startsFail = false;

    MainWindowServices services() {
        MainWindowServices services;
        // Captures this, so the Recorder must outlive the window; the fixture's member order
        // ensures that.
        services.startLauncher = [this](const QString& arguments) {
            started << arguments;
            // A failed start gives pid 0 with 2 as its second field. Success hands out increasing
            // pids from 4001, so nextPid always equals the last pid returned.
            return startsFail ? StartedProcess{0, 2} : StartedProcess{++nextPid, 0};
        };
        services.sendLoginReport = [reports = reports](const QString& address) {
            const std::lock_guard lock(reports->mutex);
            reports->addresses << address;
        };
        services.openInDefaultBrowser = [this](const QString& address) {
            opened << address;
            return true;
        };
        services.startCacheClearing = [this] { ++cacheClearings; };
        return services;
    }
    // Copies the list under the lock, so a test may poll it while reports are still arriving.
    QStringList reportsSent() {
        const std::lock_guard lock(reports->mutex);
        return reports->addresses;
    }
};

// Every message box is answered by the test and remembered.
struct Boxes {
    QStringList asked;
    // Declines by default, so a question only goes ahead when a test sets answer to IDYES.
    int answer = IDNO;
    Boxes() {
        // Every box must carry the caption "Vektra". Each is recorded as its type, a colon and its
        // text, which is the form the tests compare against.
        SetMessageBoxAnswerer([this](const QString& text, const QString& caption, int type) {
            EXPECT_EQ(caption, QStringLiteral("Vektra"));
            asked << QStringLiteral("%1:%2").arg(type).arg(text);
            return answer;
        });
    }
    // Clears the global answerer, so a later box cannot call into this destroyed object.
    ~Boxes() { SetMessageBoxAnswerer({}); }
};

FeedResults noFeeds() {
    return {};
}

class MainWindow : public testing::Test {
protected:
    // recorder.services() is called in the initializer; this works because recorder and boxes are
    // declared before window and are constructed first.
    MainWindow() : window(noFeeds(), recorder.services()) {
        window.Create();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    qint64 copyData(const QString& text) {
        // The length counts the UTF-16 terminator: (size + 1) * 2 bytes, for example 18 for
        // "S1-alice".
        const CopyDataStruct data{0, static_cast<quint32>((text.size() + 1) * 2), text.utf16()};
        return window.handleMessage(WM_COPYDATA, 0, reinterpret_cast<quint64>(&data));
    }
    // Logs an account in and attaches its page as the next tab.
    void addTab(const QString& caption, WindowHandle page) {
        EXPECT_EQ(copyData(caption), 1);
        window.handleMessage(UM_ATTACH_PAGE, page, 0);
    }
    // Aims 30 pixels left of the tab's centre, so the point lies in the tab but away from the
    // close box that inCloseBox targets.
    QPoint inTab(int tab) const { return TabRect(window.m_titleOffset, tab).center() - QPoint(30, 0); }
    QPoint inCloseBox(int tab) const { return CloseBoxRect(window.m_titleOffset, tab).center(); }

    Recorder recorder;
    Boxes boxes;
    COraven3Dlg window;
};

TEST_F(MainWindow, StartsItsWindowAsTheTinyDialogTheSettingsDialogFinds) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vektra"));
    EXPECT_EQ(window.geometry(), QRect(0, 0, 1, 1));
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_FALSE(window.m_trayIcon.isAdded());
    EXPECT_FALSE(window.m_muteTimer.isActive());
    EXPECT_TRUE(window.m_linkButtonFeed.isHidden());
    EXPECT_TRUE(window.m_linkTipsFeed.isHidden());
}

TEST_F(MainWindow, LoginProcessesCarryTheWindowHandleAndTabCount) {
    const QString handle = QString::number(HandleOf(&window));
    window.handleMessage(UM_START_LOGIN, 0, 0);
    // Arguments are the window handle and the number of tabs at start time: 0 here, and 1 after
    // the first tab.
    ASSERT_EQ(recorder.started, QStringList{" /newgm /" + handle + " /0"});
    // The pending login is the pid just handed out, 4001.
    EXPECT_EQ(window.m_pendingLogin, recorder.nextPid);

    addTab("S1-alice", kPageA);
    EXPECT_EQ(window.m_pendingLogin, 0) << "the page arrived: the login is no longer pending";
    window.handleMessage(UM_ADD_ACCOUNT, 1, 0);
    EXPECT_EQ(recorder.started.last(), " /newgm /" + handle + " /1");

    const qint64 pending = window.m_pendingLogin;
    recorder.startsFail = true;
    window.handleMessage(UM_ADD_ACCOUNT, 1, 0);
    // A failed start leaves the pending pid as it was.
    EXPECT_EQ(window.m_pendingLogin, pending) << "a failed start changes nothing";
}

TEST_F(MainWindow, AcceptsEachServerAndAccountOnceAndReportsTheLogin) {
    EXPECT_EQ(copyData("S1-alice"), 1);
    // A repeated server-account text returns 0 and adds no caption. The comparison is case
    // sensitive, so "S1-Alice" is accepted.
    EXPECT_EQ(copyData("S1-alice"), 0);
    EXPECT_EQ(copyData("S2-alice"), 1);
    EXPECT_EQ(copyData("S1-Alice"), 1) << "accounts differing in case are different accounts";
    EXPECT_EQ(window.m_tabCaptions, (QStringList{"S1-alice", "S2-alice", "S1-Alice"}));
    EXPECT_EQ(window.tabCount(), 0) << "a tab only comes with its page";

    // The second argument is each login's 1-based order of acceptance.
    const QStringList expected{LoginReportAddress(u"S1-alice", 1), LoginReportAddress(u"S2-alice", 2),
                               LoginReportAddress(u"S1-Alice", 3)};
    // Reports arrive asynchronously, so the test waits up to 5 s for all three and compares the
    // lists sorted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.reportsSent().size() == 3; }, 5000));
    QStringList sent = recorder.reportsSent();
    sent.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(sent, sorted) << "each from a thread of its own, so in any order";
}

TEST_F(MainWindow, ReadsTheAccountTextWithinTheSentBlockOnly) {
    const QString unterminated = QStringLiteral("S9-bob");
    // Sized to the text without a terminator; the text is still read whole as "S9-bob".
    const CopyDataStruct noTerminator{0, static_cast<quint32>(unterminated.size() * 2), unterminated.utf16()};
    EXPECT_EQ(window.handleMessage(WM_COPYDATA, 0, reinterpret_cast<quint64>(&noTerminator)), 1);
    // Five bytes cover two whole UTF-16 units and half of a third. Only "S8" is taken, and nothing
    // past the sent block is read.
    const CopyDataStruct oddLength{0, 5, u"S8-x\0zz"};
    EXPECT_EQ(window.handleMessage(WM_COPYDATA, 0, reinterpret_cast<quint64>(&oddLength)), 1);
    EXPECT_EQ(window.m_tabCaptions, (QStringList{"S9-bob", "S8"}));
}

TEST_F(MainWindow, FirstPageMaximisesAddsTheTrayIconAndStartsTheMuteTimer) {
    addTab("S1-alice", kPageA);
    EXPECT_TRUE(window.isMaximised());
    // Maximised here means filling the screen's available geometry.
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
    EXPECT_TRUE(window.m_trayIcon.isAdded());
    EXPECT_EQ(window.m_trayIcon.tip(), QStringLiteral("Vektra"));
    EXPECT_TRUE(window.m_muteTimer.isActive());
    EXPECT_EQ(window.m_muteTimer.interval(), 400);
    EXPECT_EQ(window.m_currentTab, 0);

    addTab("S2-bob", kPageB);
    EXPECT_TRUE(window.isMaximised()) << "only the first page maximises";
    EXPECT_EQ(window.m_tabWindows, (QList<WindowHandle>{kPageA, kPageB}));
    EXPECT_EQ(window.m_currentTab, 1) << "the newest tab is shown";
}

TEST_F(MainWindow, HallPageIsNeverATab) {
    // A third argument of 1 marks the hall page. It is kept in m_hallWindow and never becomes a
    // tab, yet it maximises the window and starts the mute timer as a first tab would.
    window.handleMessage(UM_ATTACH_PAGE, kHall, 1);
    EXPECT_EQ(window.m_hallWindow, kHall);
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_TRUE(window.isMaximised());
    EXPECT_TRUE(window.m_muteTimer.isActive());

    addTab("S1-alice", kPageA);
    EXPECT_TRUE(window.isMaximised()) << "the first tab after the hall keeps the window maximised";
    EXPECT_EQ(window.m_tabWindows, QList<WindowHandle>{kPageA});
}

TEST_F(MainWindow, IgnoresAttachmentsThatNameNoWindow) {
    window.handleMessage(UM_ATTACH_PAGE, 0, 0);
    // Neither a null handle nor one wider than 32 bits creates a tab or maximises the window.
    window.handleMessage(UM_ATTACH_PAGE, 0x1'0000'0001ULL, 0);
    EXPECT_EQ(window.tabCount(), 0);
    EXPECT_FALSE(window.isMaximised());
}

// A row gives the tabs attached, the index closed, and the tab expected to be current afterwards.
struct ClosingCase {
    int tabs;
    int closed;
    int nowCurrent;
};

class ClosingATab : public MainWindow, public testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingATab, AsksForTheAccountThenShowsTheNearestTab) {
    const ClosingCase row = GetParam();
    const QList<WindowHandle> pages{kPageA, kPageB, kPageC};
    const QStringList captions{"S1-a", "S2-b", "S3-c"};
    for (int i = 0; i < row.tabs; ++i) {
        addTab(captions[i], pages[i]);
    }

    boxes.answer = IDNO;
    window.CloseTab(row.closed);
    // The first close is answered IDNO: exactly one question naming the account, and the tab
    // stays.
    EXPECT_EQ(boxes.asked, QStringList{"4:确定要退出账号：" + captions[row.closed] + " ?"});
    EXPECT_EQ(window.tabCount(), row.tabs) << "\"否\" keeps the tab";

    boxes.answer = IDYES;
    window.CloseTab(row.closed);
    // The expected lists are the first row.tabs entries with the closed index removed.
    QList<WindowHandle> left = pages.mid(0, row.tabs);
    left.removeAt(row.closed);
    QStringList leftCaptions = captions.mid(0, row.tabs);
    leftCaptions.removeAt(row.closed);
    EXPECT_EQ(window.m_tabWindows, left);
    EXPECT_EQ(window.m_tabCaptions, leftCaptions);
    EXPECT_EQ(window.m_currentTab, row.nowCurrent);
    EXPECT_EQ(window.m_hover.m_hoverTab, -1);
    EXPECT_EQ(window.m_hover.m_closeState, -1);
}

// The newest tab is current before closing. Afterwards the current tab is the one that slid into
// the closed index, or the new last tab if the last was closed. For example, {3, 2, 1}: closing
// tab 2 of three shows tab 1.
INSTANTIATE_TEST_SUITE_P(Tabs, ClosingATab,
                         testing::Values(ClosingCase{3, 0, 0}, ClosingCase{3, 1, 1}, ClosingCase{3, 2, 1},
                                         ClosingCase{2, 1, 0}, ClosingCase{2, 0, 0}));

TEST_F(MainWindow, ClosingTheOnlyTabAsksToCloseTheWindow) {
    addTab("S1-a", kPageA);
    window.CloseTab(0);
    // Closing the only tab asks instead whether to close the window. IDNO keeps the tab and the
    // tray icon.
    EXPECT_EQ(boxes.asked, QStringList{"4:窗口即将关闭，确定要退出游戏？"});
    EXPECT_EQ(window.tabCount(), 1);
    EXPECT_TRUE(window.m_trayIcon.isAdded());

    boxes.answer = IDYES;
    window.CloseTab(0);
    EXPECT_FALSE(window.m_trayIcon.isAdded()) << "\"是\" shuts the window down";
    EXPECT_FALSE(window.m_muteTimer.isActive());
}

TEST_F(MainWindow, ShutDownEndsTheModalLoop) {
    // A zero-delay timer fires inside the loop DoModal runs, so the close arrives while the window
    // is modal. DoModal then returns 0.
    QTimer::singleShot(0, &window,
                       [this] { window.handleMessage(WM_SYSCOMMAND, SC_CLOSE, LAUNCHER_MARKER); });
    EXPECT_EQ(window.DoModal(), 0);
    EXPECT_TRUE(boxes.asked.isEmpty()) << "an abandoned first login quits without asking";
}

TEST_F(MainWindow, CloseCommandsAskOnlyWhenTabsWouldBeLost) {
    window.handleMessage(UM_START_LOGIN, 0, 0);
    addTab("S1-a", kPageA);
    window.handleMessage(UM_START_LOGIN, 0, 0);
    // With one tab and a later login pending, a marked close only forgets the pending pid. The
    // window stays and nothing is asked.
    window.handleMessage(WM_SYSCOMMAND, SC_CLOSE, LAUNCHER_MARKER);
    EXPECT_EQ(window.m_pendingLogin, 0) << "a later login gave up: only forgotten";
    EXPECT_TRUE(window.m_trayIcon.isAdded());
    EXPECT_TRUE(boxes.asked.isEmpty());

    // The same command without LAUNCHER_MARKER asks whether to close the window.
    window.handleMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(boxes.asked, QStringList{"4:窗口即将关闭，确定要退出游戏？"});
}

TEST_F(MainWindow, MouseOverTheStripTracksTheTabAndItsCloseBox) {
    addTab("S1-a", kPageA);
    addTab("S2-server-with-a-long-name-alice", kPageB);

    // Hovering a tab body sets the hover tab, closeState 0 and the tooltip. The tooltip carries
    // the full caption however long it is.
    QTest::mouseMove(&window, inTab(1));
    EXPECT_EQ(window.m_hover.m_hoverTab, 1);
    EXPECT_EQ(window.m_hover.m_closeState, 0);
    EXPECT_TRUE(window.m_hover.m_tipActive);
    EXPECT_EQ(window.m_tipText, QStringLiteral("S2-server-with-a-long-name-alice"))
        << "the tooltip has it whole";
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), window.m_tipText);

    QTest::mouseMove(&window, inCloseBox(1));
    EXPECT_EQ(window.m_hover.m_closeState, 1);
    EXPECT_FALSE(window.m_hover.m_tipActive) << "no tooltip over the close box";
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));

    // Pressing on the close box sets closeState 2. Releasing there asks to close that tab's
    // account.
    QTest::mousePress(&window, Qt::LeftButton, {}, inCloseBox(1));
    EXPECT_EQ(window.m_hover.m_closeState, 2);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, inCloseBox(1));
    EXPECT_EQ(boxes.asked, QStringList{"4:确定要退出账号：S2-server-with-a-long-name-alice ?"});

    QTest::mouseMove(&window, QPoint(5, 200));
    // Leaving the strip resets the whole hover state to its default.
    EXPECT_EQ(window.m_hover, TabHoverState{});
}

TEST_F(MainWindow, LeftClickSwitchesMiddleClickClosesDoubleClickIsIgnored) {
    addTab("S1-a", kPageA);
    addTab("S2-b", kPageB);
    QTest::mouseClick(&window, Qt::LeftButton, {}, inTab(0));
    EXPECT_EQ(window.m_currentTab, 0);
    EXPECT_TRUE(boxes.asked.isEmpty());

    // A double click on a tab is not treated as a caption double click, so the window stays
    // maximised.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, inTab(1));
    EXPECT_TRUE(window.isMaximised()) << "a double click on a tab is no caption double click";

    // A middle click on a tab asks to close it, as its close box would.
    QTest::mouseClick(&window, Qt::MiddleButton, {}, inTab(0));
    EXPECT_EQ(boxes.asked, QStringList{"4:确定要退出账号：S1-a ?"});
}

TEST_F(MainWindow, DrawsTheCurrentTabsFrameAndCutsLongCaptions) {
    addTab("S1-a", kPageA);
    addTab("S2-b", kPageB);
    const QImage before = window.grab().toImage();
    QTest::mouseClick(&window, Qt::LeftButton, {}, inTab(0));
    const QImage after = window.grab().toImage();
    const QRect first = TabRect(window.m_titleOffset, 0);
    EXPECT_NE(before.copy(first), after.copy(first)) << "tab 0 became the selected frame";

    // Long captions share their shown text once cut.
    window.m_tabCaptions[0] = QStringLiteral("服务器一区-一个非常非常长的账号名字甲甲甲甲");
    window.m_tabCaptions[1] = QStringLiteral("服务器一区-一个非常非常长的账号名字甲甲甲乙");
    // With no current tab, neither caption area has the selected frame. The two captions differ
    // only at their ends, so once both are cut to the same shown text their pixels match.
    window.m_currentTab = -1;
    window.repaint();
    const QImage cut = window.grab().toImage();
    const QRect caption0 = CaptionRect(window.m_titleOffset, 0);
    const QRect caption1 = CaptionRect(window.m_titleOffset, 1);
    EXPECT_EQ(cut.copy(caption0), cut.copy(caption1));
}

TEST_F(MainWindow, FourthTabIsRefusedAndNoStartsANewWindow) {
    addTab("S1-a", kPageA);
    addTab("S2-b", kPageB);
    addTab("S3-c", kPageC);
    recorder.started.clear();
    // With three tabs, asking for another tab in this window starts nothing and shows a notice.
    // The 0 form then starts a new main window with empty arguments.
    window.handleMessage(UM_ADD_ACCOUNT, 1, 0);
    EXPECT_TRUE(recorder.started.isEmpty());
    EXPECT_EQ(boxes.asked, QStringList{"0:当前窗体只支持3个游戏页"});

    window.handleMessage(UM_ADD_ACCOUNT, 0, 0);
    EXPECT_EQ(recorder.started, QStringList{QString()}) << "a new main window: no arguments";
}

TEST_F(MainWindow, WindowSwitchKeyCyclesTabsOnlyWhileTheWindowIsShown) {
    // With no tab, Ctrl+Tab leaves the current index at 0.
    QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.m_currentTab, 0);

    addTab("S1-a", kPageA);
    QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.m_currentTab, 0) << "one tab is shown again";

    addTab("S2-b", kPageB);
    // Two tabs with tab 1 current: each Ctrl+Tab moves to the next tab and wraps, giving 0, 1, 0.
    const int sequence[] = {0, 1, 0};
    for (int expected : sequence) {
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(window.m_currentTab, expected);
    }
    QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.m_currentTab, 0) << "the set must match exactly";

    // A Ctrl+Tab forwarded by a page, with no marker, is handled and switches tabs. The same key
    // carrying LAUNCHER_MARKER is not handled.
    EXPECT_TRUE(window.PreTranslateMessage(WM_KEYDOWN, VK_TAB, 0, ModifierCtrl));
    EXPECT_EQ(window.m_currentTab, 1) << "forwarded by a page";
    EXPECT_FALSE(window.PreTranslateMessage(WM_KEYDOWN, VK_TAB, LAUNCHER_MARKER, ModifierCtrl));

    window.hide();
    // While the window is hidden the key is still consumed, but the current tab does not change.
    EXPECT_TRUE(window.PreTranslateMessage(WM_KEYDOWN, VK_TAB, 0, ModifierCtrl)) << "swallowed";
    EXPECT_EQ(window.m_currentTab, 1) << "but nothing switches while hidden";
}

TEST_F(MainWindow, SwallowsEscapeAndSpaceAndForwardsPageKeysOnlyWithTabs) {
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(boxes.asked.isEmpty()) << "Esc does not close the window";
    EXPECT_TRUE(window.PreTranslateMessage(WM_KEYDOWN, VK_SPACE, 0x390001, 0));

    // F5 with the marker, and the Ctrl character 4 with this lParam, are taken only once a tab
    // exists. The same character with another lParam is refused even then.
    EXPECT_FALSE(window.PreTranslateMessage(WM_KEYDOWN, VK_F5, LAUNCHER_MARKER, 0)) << "no page to reload";
    EXPECT_FALSE(window.PreTranslateMessage(WM_CHAR, 4, 0x200001, ModifierCtrl));
    addTab("S1-a", kPageA);
    EXPECT_TRUE(window.PreTranslateMessage(WM_KEYDOWN, VK_F5, LAUNCHER_MARKER, 0));
    EXPECT_TRUE(window.PreTranslateMessage(WM_CHAR, 4, 0x200001, ModifierCtrl));
    EXPECT_FALSE(window.PreTranslateMessage(WM_CHAR, 4, 0x210001, ModifierCtrl)) << "not the D key";
}

TEST_F(MainWindow, DesktopHotkeysActOnlyWithATab) {
    // F10 (hide/restore) and Ctrl+Q (mute) do nothing without a tab. With a tab, the modifier set
    // must match exactly: Ctrl+Shift+Q leaves the mute state alone.
    window.OnGlobalKeyDown(VK_F10, 0);
    EXPECT_TRUE(window.isVisible()) << "the boss key needs a tab";
    window.OnGlobalKeyDown(VK_Q, ModifierCtrl);
    EXPECT_EQ(window.m_muted, 0);

    addTab("S1-a", kPageA);
    window.OnGlobalKeyDown(VK_Q, ModifierCtrl);
    EXPECT_EQ(window.m_muted, 1);
    window.OnGlobalKeyDown(VK_Q, ModifierCtrl | ModifierShift);
    EXPECT_EQ(window.m_muted, 1) << "the set must match exactly";
    window.OnGlobalKeyDown(VK_F10, 0);
    EXPECT_FALSE(window.isVisible());
    window.OnGlobalKeyDown(VK_F10, 0);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindow, MuteTimerShowsTheStateOnTheSoundButton) {
    addTab("S1-a", kPageA);
    const QImage soundOn = window.m_btnSound.grab().toImage();
    QTest::mouseClick(&window.m_btnSound, Qt::LeftButton);
    EXPECT_EQ(window.m_muted, 1);
    // m_shownMute catches up with m_muted only on the mute timer's tick, so the test waits before
    // comparing the sound button's image.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_shownMute == 1; }, 2000));
    EXPECT_NE(window.m_btnSound.grab().toImage(), soundOn);
    QTest::mouseClick(&window.m_btnSound, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_shownMute == 0; }, 2000));
    EXPECT_EQ(window.m_btnSound.grab().toImage(), soundOn);
}

// "登录其他账号" takes the width its text needs, growing to the left from the place of its right
// edge; every other control keeps its place.
TEST_F(MainWindow, PlacesTheCaptionControlsForTheWidth) {
    // The add-account link is at least 92 pixels wide and wider if its single-line text needs
    // more.
    const int addAccount =
        std::max(92, window.m_linkAddAccount.SingleLineWidth(window.m_linkAddAccount.Text()));
    for (int width : {1000, 1600}) {
        window.resize(width, 700);
        // Each computed place other than id 1005 must be held by one of these controls. 1005, the
        // add-account link, is checked separately below.
        for (const CaptionControlPlace& place : CaptionControlPlaces(width, false, 0, false, 0)) {
            const QList<QWidget*> byId{&window.m_btnHide, &window.m_btnSound, &window.m_btnSystem,
                                       &window.m_btnForum, &window.m_btnHome};
            const auto matching = std::find_if(byId.begin(), byId.end(), [&](QWidget* control) {
                return control->geometry() == place.rect;
            });
            EXPECT_TRUE(place.id == 1005 || matching != byId.end())
                << "control " << place.id << " at width " << width;
        }
        // Its right edge stays 281 pixels from the window's right. For example, at width 1000 with
        // a 92-pixel link it spans x 627 to 718.
        EXPECT_EQ(window.m_linkAddAccount.geometry(), QRect(width - 281 - addAccount, 7, addAccount, 16));
    }
    // At width 1600 the hide button sits 114 pixels from the right edge, at x 1486.
    EXPECT_EQ(window.m_btnHide.geometry(), QRect(1600 - 114, 0, 27, 27));
}

TEST_F(MainWindow, CannotBeNarrowedPastTheStripOnceItHasTabs) {
    window.resize(300, 200);
    EXPECT_EQ(window.size(), QSize(300, 200)) << "nothing bounds a window without tabs";
    addTab("S1-a", kPageA);
    addTab("S2-b", kPageB);
    window.resize(300, 200);
    // Two tabs end the strip 120 + 2 * 189 = 498 pixels past m_titleOffset. The window then keeps
    // at least 451 pixels beyond that, and a height of at least 260.
    const int stripEnd = window.m_titleOffset + 120 + 2 * 189;
    EXPECT_EQ(window.size(), QSize(stripEnd + 451, 260));
}

// Without a window manager the window covers the screen itself, its page over the caption.
TEST_F(MainWindow, FullscreenCoversTheScreenWithThePageAndLeavingRestoresTheRectangle) {
    addTab("S1-a", kPageA);
    window.setGeometry(100, 80, 1000, 700);
    // Entering fullscreen gives the window the whole screen and the page the whole window. A
    // repeated request changes nothing.
    window.handleMessage(UM_FULLSCREEN, 1, 0);
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(window.geometry(), screen);
    EXPECT_EQ(window.pageRect(), QRect(QPoint(), screen.size()));
    // A second page asking changes nothing.
    window.handleMessage(UM_FULLSCREEN, 1, 0);
    window.handleMessage(UM_FULLSCREEN, 0, 0);
    EXPECT_EQ(window.geometry(), QRect(100, 80, 1000, 700));
    // Leaving restores the saved rectangle. The page then sits inside a 4-pixel border under a
    // 30-pixel caption: 992 by 666 for a 1000 by 700 window.
    EXPECT_EQ(window.pageRect(), QRect(4, 30, 1000 - 8, 700 - 34));
    // The page confirming it left changes nothing either.
    window.setGeometry(120, 90, 900, 600);
    // A second leave is ignored: the geometry set in between is kept, not replaced by the old
    // saved rectangle.
    window.handleMessage(UM_FULLSCREEN, 0, 0);
    EXPECT_EQ(window.geometry(), QRect(120, 90, 900, 600));
}

TEST_F(MainWindow, MenusNameTheBossKeyAndTheirCommandsAct) {
    const QList<MenuItem> menu = window.SystemMenu();
    ASSERT_EQ(menu.size(), 6);
    EXPECT_EQ(menu[1], (MenuItem{2, QStringLiteral("隐藏/恢复(F10)")}));
    EXPECT_EQ(window.TrayMenu().last(), (MenuItem{6, QStringLiteral("退出")}));

    // Command 3 starts cache clearing and then shows a notice. Command 2 toggles visibility once a
    // tab exists. Command 6 shuts down without a question, so only the notice is recorded.
    window.OnMenuCommand(3);
    EXPECT_EQ(recorder.cacheClearings, 1);
    EXPECT_EQ(boxes.asked, QStringList{"0:缓存清除完毕！"});

    addTab("S1-a", kPageA);
    window.OnMenuCommand(2);
    EXPECT_FALSE(window.isVisible());
    window.OnMenuCommand(2);
    EXPECT_TRUE(window.isVisible());

    window.OnMenuCommand(6);
    EXPECT_FALSE(window.m_trayIcon.isAdded()) << "\"退出\" shuts down without asking";
    EXPECT_EQ(boxes.asked.size(), 1);
}

// The system menu as the "系统" button opens it, answered by the test.
class MenuAnswering : public COraven3Dlg {
public:
    using COraven3Dlg::COraven3Dlg;
    QList<MenuItem> shown;
    QPoint at;
    int choice = 0;

protected:
    // Records the items and position and returns the preset choice without showing a popup.
    int TrackPopupMenu(const QList<MenuItem>& items, QPoint globalPos, bool) override {
        shown = items;
        at = globalPos;
        return choice;
    }
};

TEST(MainWindowMenus, SystemMenuOpensBelowItsButtonAndRunsTheSettingsDialog) {
    Recorder recorder;
    MainWindowServices services = recorder.services();
    QDialog* settings = nullptr;
    // Keeps a pointer to the dialog it builds, so the test can check that the window remembers
    // this dialog and later lets it go.
    services.createSettingsDialog = [&settings](QWidget* owner) {
        auto dialog = std::make_unique<QDialog>(owner);
        settings = dialog.get();
        return dialog;
    };
    MenuAnswering window(noFeeds(), services);
    window.Create();
    window.show();
    window.resize(1200, 700);
    window.handleMessage(UM_ATTACH_PAGE, kPageA, 0);

    // Choice 5 runs the settings dialog. The zero-delay timer fires while that dialog runs and
    // hides all game windows from inside it.
    window.choice = 5;
    bool cancelledByHiding = false;
    QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(window.m_settingsDialog, settings) << "remembered while it runs";
        window.HideOrRestore();
        cancelledByHiding = settings && !settings->isVisible();
    });
    QTest::mouseClick(&window.m_btnSystem, Qt::LeftButton);
    EXPECT_EQ(window.shown, window.SystemMenu());
    // The menu opens 2 pixels below the system button's bottom-left corner.
    EXPECT_EQ(window.at, window.m_btnSystem.mapToGlobal(QPoint(0, window.m_btnSystem.height() + 2)));
    EXPECT_TRUE(cancelledByHiding) << "hiding all game windows cancels the settings dialog";
    // Once the dialog has ended, the window no longer holds it.
    EXPECT_EQ(window.m_settingsDialog, nullptr);
}

TEST_F(MainWindow, AddAccountDialogHangsBelowItsLinkAndHidesWithTheWindow) {
    window.resize(1200, 700);
    addTab("S1-a", kPageA);
    QTest::mouseClick(&window.m_linkAddAccount, Qt::LeftButton);
    ASSERT_TRUE(window.m_addAccount);
    const CAddAccDlg& dialog = *window.m_addAccount;
    EXPECT_TRUE(dialog.isVisible());
    const QPoint linkCorner = window.m_linkAddAccount.mapToGlobal(
        QPoint(window.m_linkAddAccount.width(), window.m_linkAddAccount.height()));
    // The dialog's top-right corner meets the link's bottom-right corner.
    EXPECT_EQ(dialog.geometry().topLeft(), QPoint(linkCorner.x() - dialog.width(), linkCorner.y()));

    window.HideOrRestore();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(MainWindowFeeds, ShowsFeedLinksThatHaveTextAndOpensTheirAddresses) {
    Recorder recorder;
    FeedResults feeds;
    feeds.buttonText = QStringLiteral("新服开启");
    feeds.buttonAddress = QStringLiteral("http://127.0.0.1/new-server");
    feeds.showButton = 1;
    feeds.tipsText = QStringLiteral("今日提示");
    feeds.tipsAddress = QStringLiteral("http://127.0.0.1/tips");
    // The tips feed has text, but its show flag is 0, so it stays hidden.
    feeds.showTips = 0;
    COraven3Dlg window(feeds, recorder.services());
    window.Create();
    window.show();
    window.resize(1200, 700);
    EXPECT_TRUE(window.m_linkButtonFeed.isVisible());
    EXPECT_TRUE(window.m_linkTipsFeed.isHidden()) << "its show flag is off";
    // Beside "登录其他账号", which is as wide as its text needs.
    const int addAccount =
        std::max(92, window.m_linkAddAccount.SingleLineWidth(window.m_linkAddAccount.Text()));
    // The button feed link is m_buttonWidth + 20 wide. It moves left by however much the
    // add-account link exceeds 92. With a 92-pixel add-account link it starts at x 799 -
    // m_buttonWidth.
    EXPECT_EQ(window.m_linkButtonFeed.geometry(),
              QRect(1200 - window.m_buttonWidth - 401 - (addAccount - 92), 7, window.m_buttonWidth + 20, 16));
    QTest::mouseClick(&window.m_linkButtonFeed, Qt::LeftButton);
    EXPECT_EQ(recorder.opened, QStringList{"http://127.0.0.1/new-server"});
}

}  // namespace
