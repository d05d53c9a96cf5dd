// A player's whole journey with real processes: logging in, tabs, keys, crashes, the hall page
// and the login page's own commands.
#include "DebuggerView.h"
#include "Journey.h"
#include "StandIns.h"
#include "WaitUntil.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/x11/GuiWithoutOpenGl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <optional>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class LoginJourney : public Journey {
protected:
    // The game page reported that it was laid out for the page area it is shown in.
    bool gameLaidOutForItsTab() {
        const QSize area = pageArea(m_screen).size();
        return waitUntil(
            [&] {
                return requestsFor(QStringLiteral("/loaded?%1x%2").arg(area.width()).arg(area.height())) == 1;
            },
            kReactionTimeoutMs);
    }
};

TEST_F(LoginJourney, AccountsBecomeTabsOnceEachAndTheirProcessesEndWithTheirTabs) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    EXPECT_FALSE(m_vek->diagnostic("account S1-alice accepted as tab 1", kLoginTimeoutMs).isEmpty())
        << m_vek->diagnostics().toStdString();
    const WindowHandle alice = shownFrame(1);
    ASSERT_NE(alice, 0u);
    EXPECT_EQ(rectOf(m_observer, m_main), QRect({0, 0}, m_screen)) << "maximised";
    // The login process went on as the tab's page process, which loaded the game.
    EXPECT_EQ(pageProcesses().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/game.htm?S1-alice") == 1; }, kReactionTimeoutMs));
    // The publisher heard of the login, from the launcher itself.
    EXPECT_TRUE(
        waitUntil([&] { return requestsFor("/login.htm?tag=vek&ver=3.0.1.3&uid=alice&index=1") == 1; },
                  kReactionTimeoutMs))
        << servedPaths().toStdString();
    // Laid out from the start for the page area it is shown in.
    EXPECT_TRUE(gameLaidOutForItsTab()) << servedPaths().toStdString();

    nextLoginAs("S1-bob");
    addAccountHere();
    EXPECT_FALSE(m_vek->diagnostic("account S1-bob accepted as tab 2", kLoginTimeoutMs).isEmpty());
    const WindowHandle bob = shownFrame(2);
    EXPECT_NE(bob, alice) << "the new tab in front";
    ASSERT_TRUE(clickInWindow(mainWindow(), kFirstTab));
    EXPECT_TRUE(waitUntil([&] { return shownFrame(2) == alice; }, kReactionTimeoutMs))
        << "the first tab clicked";

    // The same account again: refused with the message, and that login process ends.
    nextLoginAs("S1-alice");
    addAccountHere();
    EXPECT_EQ(
        m_vek->diagnostic("login refused", kLoginTimeoutMs),
        QStringLiteral("vek.login: login refused: 账号 alice 已在 S1 登录，同一账号不能在一服重复登录"));
    EXPECT_TRUE(answerMessageBox({QString::number(m_main)}, BoxButton::Only));
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().size() == 2; }, kReactionTimeoutMs));
    EXPECT_EQ(shownFrame(2), alice) << "the tabs stay";

    // Closing a tab ends its process.
    ASSERT_TRUE(clickInWindow(mainWindow(), kSecondTab, 2));
    ASSERT_TRUE(answerMessageBox({QString::number(m_main)}, BoxButton::First));
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().size() == 1; }, kReactionTimeoutMs));
    EXPECT_EQ(shownFrame(1), alice);
    EXPECT_TRUE(m_vek->running());
}

// The main window's process draws nothing with OpenGL and loads no driver for it, which its
// start-up and its memory are the better for, and says nothing of it. The login process it
// starts loads one only where the display renders directly (not on Xvfb): elsewhere OpenGL
// would be a software rasteriser, and the pages are drawn in software without it.
TEST_F(LoginJourney, OnlyPagesOnADisplayThatRendersDirectlyLoadAnOpenGlDriver) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_NE(shownFrame(1), 0u);
    const auto mapsAnOpenGlDriver = [](qint64 pid) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        const QByteArray text = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
        return text.contains("_dri.so") || text.contains("libGLX_mesa");
    };
    EXPECT_FALSE(mapsAnOpenGlDriver(m_vek->pid()));
    const QList<qint64> pages = pageProcesses();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(mapsAnOpenGlDriver(pages.first()), DisplayRendersDirectly());
    // Without it the game still loads and is laid out for its tab.
    EXPECT_TRUE(gameLaidOutForItsTab()) << servedPaths().toStdString();
    EXPECT_FALSE(m_vek->diagnostics().contains("Cannot create platform OpenGL context"))
        << m_vek->diagnostics().toStdString();
}

TEST_F(LoginJourney, KillingTheMainProcessEndsEveryPageProcessAtOnce) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_FALSE(m_vek->diagnostic("accepted as tab 1", kLoginTimeoutMs).isEmpty());
    nextLoginAs("S2-bob");
    addAccountHere();
    ASSERT_FALSE(m_vek->diagnostic("accepted as tab 2", kLoginTimeoutMs).isEmpty());
    const QList<ChildWindow> frames = tabFrames(2);
    ASSERT_EQ(frames.size(), 2);
    // A third login that waits for the player, killed with the rest however far it got.
    nextLoginAt("/index.html");
    addAccountHere();
    ASSERT_TRUE(waitUntil([&] { return pageProcesses().size() == 3; }, kReactionTimeoutMs));

    m_vek->kill();
    // The frames see the main window go (its X windows are destroyed with its process) and the
    // login gives up; how soon the processes are gone is the journey benchmark's to measure.
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().isEmpty(); }, kReactionTimeoutMs))
        << testing::PrintToString(pageProcesses());
    for (const ChildWindow& frame : frames) {
        EXPECT_TRUE(m_vek->diagnostics().contains(
            QStringLiteral("frame %1: the main window has gone").arg(frame.id)));
    }
}

// Any role may crash: the page process holding a game page and the main window's process each
// leave their dump and summary and start the reporter, and their dumps carry no environment.
TEST_F(LoginJourney, ACrashOfThePageProcessOrTheMainProcessLeavesItsReport) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/vek-crash-helper"), m_folder + "/vek-crash-helper"));
    const QString record = m_home.filePath("reporter-arguments");
    ASSERT_TRUE(WriteScript(m_folder + "/Mendrel", "printf '%s\\n' \"$@\" >> '" + record.toUtf8() + "'\n"));
    const QByteArray secret =
        "journey-secret-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    qputenv("VEK_CRASH_TEST_SECRET", secret);
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    qunsetenv("VEK_CRASH_TEST_SECRET");
    ASSERT_FALSE(m_vek->diagnostic("accepted as tab 1", kLoginTimeoutMs).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/game.htm?S1-alice") == 1; }, kReactionTimeoutMs));
    const QList<qint64> pages = pageProcesses();
    ASSERT_EQ(pages.size(), 1);
    // The system's own crash report (a core file) is not asked for: the launcher writes its own.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pages.first()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(limits.readAll()).contains(QRegularExpression("Max core file size +0 ")));

    const QString dumps = m_home.filePath("Documents/Vantor/dump");
    const struct {
        qint64 pid;
        int signal;
        const char* stopReason;
    } crashes[] = {{pages.first(), SIGSEGV, "SIGSEGV"}, {m_vek->pid(), SIGABRT, "SIGABRT"}};
    QStringList bases;
    for (const auto& crash : crashes) {
        ASSERT_EQ(::kill(static_cast<pid_t>(crash.pid), crash.signal), 0);
        // Seven arguments a report.
        const auto reported = [&] { return m_home.readFile("reporter-arguments").split('\n'); };
        ASSERT_TRUE(
            waitUntil([&] { return reported().size() == 7 * (bases.size() + 1) + 1; }, kLoginTimeoutMs))
            << QDir(dumps).entryList().join(' ').toStdString();
        const QString base = QString::fromUtf8(reported().at(7 * bases.size() + 6));
        bases << base;
        EXPECT_TRUE(base.startsWith(dumps + "/Dump_3.0.1.3_vek_")) << base.toStdString();
        QFile dump(base + ".dmp");
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly)) << base.toStdString();
        EXPECT_FALSE(dump.readAll().contains(secret));
        EXPECT_GT(QFile(base + ".txt").size(), 0);
        const QString view = DebuggerView(base + ".dmp");
        EXPECT_TRUE(view.contains(QStringLiteral("stop reason = signal %1").arg(crash.stopReason)))
            << view.toStdString();
        EXPECT_TRUE(view.contains("vek`main")) << "unwound to main: " << view.toStdString();
    }
    // The page process's summary, written once it had gone, lists the main process with its path.
    QFile summary(bases.first() + ".txt");
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QByteArray mainLine = "\",\"" + QByteArray::number(m_vek->pid()) + "\",\"";
    const QByteArray mainPath =
        "\",\"" + QFile::encodeName(QFileInfo(m_folder + "/vek").canonicalFilePath()) + "\"\r\n";
    const QList<QByteArray> lines = summary.readAll().split('\n');
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) {
        return line.contains(mainLine) && (line + '\n').endsWith(mainPath);
    }));
}

TEST_F(LoginJourney, TheFrameTakesTheLaunchersKeysBeforeThePage) {
    // The player made F5 alone the sound key: F5 in the page is that key, not a reload.
    m_home.writeFile("Program Files/vek/Statistic.ini", "[vek]\r\nSndKey=0,116\r\n");
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    const WindowHandle alice = shownFrame(1);
    ASSERT_NE(alice, 0u);
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/game.htm?S1-alice") == 1; }, kReactionTimeoutMs));
    const XWindow page{QString::number(alice), pageArea(m_screen)};
    ASSERT_TRUE(clickInWindow(page, {page.geometry.width() / 2, page.geometry.height() / 2}));

    ASSERT_TRUE(pressKeys("F5"));
    QThread::msleep(1000);
    EXPECT_EQ(requestsFor("/game.htm?S1-alice"), 1) << "F5 typed into the page reloaded it";
    // The main window's "刷新 (F5)" marks its F5 as a reload.
    ASSERT_EQ(m_observer.ask(QStringLiteral("post %1 256 116 %2").arg(alice).arg(LAUNCHER_MARKER)), "post 1");
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/game.htm?S1-alice") == 2; }, kReactionTimeoutMs));

    // Ctrl+D proposes the page's title and saves its address.
    ASSERT_TRUE(pressKeys("ctrl+d"));
    ASSERT_TRUE(waitForWindow(QStringLiteral("添加收藏"), kReactionTimeoutMs));
    ASSERT_TRUE(pressKeys("Return"));
    const QString shortcut = QStringLiteral("Favorites/Vektra 测试.url");
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(m_home.filePath(shortcut)); }, kReactionTimeoutMs));
    EXPECT_TRUE(m_home.readFile(shortcut).contains("\r\nURL=http://127.0.0.1:18401/game.htm?S1-alice\r\n"));

    // The window-switch key (Ctrl+Tab) typed into a page goes to the main window.
    nextLoginAs("S1-bob");
    addAccountHere();
    const WindowHandle bob = shownFrame(2);
    ASSERT_NE(bob, alice);
    const XWindow bobsPage{QString::number(bob), pageArea(m_screen)};
    // Somewhere else than the last click: the pointer must move for the click to be sure.
    ASSERT_TRUE(clickInWindow(bobsPage, {bobsPage.geometry.width() / 3, bobsPage.geometry.height() / 3}));
    ASSERT_TRUE(pressHeld("ctrl", "Tab"));
    EXPECT_TRUE(waitUntil([&] { return shownFrame(2) == alice; }, kReactionTimeoutMs));
    // A quick press, released at once, counts every time.
    for (const WindowHandle next : {bob, alice, bob, alice}) {
        ASSERT_TRUE(pressAndReleaseAtOnce("ctrl+Tab"));
        EXPECT_TRUE(waitUntil([&] { return shownFrame(2) == next; }, kReactionTimeoutMs));
    }
}

TEST_F(LoginJourney, AnExternalAccountLogsInThroughTheLaunchersOwnPopUp) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_FALSE(m_vek->diagnostic("accepted as tab 1", kLoginTimeoutMs).isEmpty());
    nextLoginAt("http://127.0.0.2:18401/login-qq.htm");
    addAccountHere();

    // The authorisation page opens in the launcher's pop-up, which closes itself once the QQ
    // callback has loaded; the login page then logs in as that player.
    const auto popUp = waitForWindow(QStringLiteral("QQ账号安全登录"), kLoginTimeoutMs);
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->geometry.size(), QSize(790, 525));
    EXPECT_FALSE(m_vek->diagnostic("account S1-QQ玩家 accepted as tab 2", kLoginTimeoutMs).isEmpty())
        << m_vek->diagnostics().toStdString();
    EXPECT_FALSE(waitForWindow(QStringLiteral("QQ账号安全登录"), 0));
    EXPECT_EQ(requestsFor("/qzone/callback.do?code=42&id="), 0) << "the callback carries the login's id";
    // The page's account name travels as one encoded value of the login report.
    EXPECT_TRUE(waitUntil(
        [&] { return requestsFor("/login.htm?tag=vek&ver=3.0.1.3&uid=QQ%E7%8E%A9%E5%AE%B6&index=2") == 1; },
        kReactionTimeoutMs))
        << servedPaths().toStdString();
    EXPECT_NE(shownFrame(2), 0u);
}

TEST_F(LoginJourney, APageMessageBoxLeftOpenDoesNotKeepAClosedTabsProcess) {
    nextLoginAt("/login-auto.htm?account=S1-alice&game=game-alert.htm");
    m_vek.emplace(m_folder + "/vek", QStringList(), "vek.mainwindow=true;vek.startup=true");
    m_main = mainWindowOf(m_observer);
    ASSERT_NE(m_main, 0u);
    ASSERT_NE(shownFrame(1), 0u);
    ASSERT_TRUE(waitForWindow(QStringLiteral("来自网页的消息"), kLoginTimeoutMs)) << "the page's alert";
    ASSERT_EQ(pageProcesses().size(), 1);

    // The only tab closed with the caption's close button: the process ends, box and all.
    ASSERT_TRUE(clickInWindow(mainWindow(), {m_screen.width() - 10, 12}));
    ASSERT_TRUE(answerMessageBox({QString::number(m_main)}, BoxButton::First));
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().isEmpty(); }, kReactionTimeoutMs));
    EXPECT_TRUE(m_vek->exitsCleanly());
}

TEST_F(LoginJourney, APageOnTheHallAddressBecomesTheHallPageNotATab) {
    // A login that waits for ever, while a page process opens the hall in the main window.
    nextLoginAt("/index.html");
    m_vek.emplace(m_folder + "/vek", QStringList(), "vek.mainwindow=true;vek.frame=true");
    m_main = mainWindowOf(m_observer);
    ASSERT_NE(m_main, 0u);
    LauncherProcess hall(m_folder + "/vek", {"/gmhall", QStringLiteral("/%1").arg(m_main)}, "vek.frame=true");

    const QString announced = hall.diagnostic("in main window", kLoginTimeoutMs);
    ASSERT_FALSE(announced.isEmpty()) << hall.diagnostics().toStdString();
    const WindowHandle frame = announced.section(' ', 2, 2).toUInt();
    EXPECT_EQ(m_vek->diagnostic("is the hall page"),
              QStringLiteral("vek.mainwindow: page %1 is the hall page").arg(frame));
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/webgame.htm") == 1; }, kReactionTimeoutMs));
    EXPECT_FALSE(m_vek->diagnostics().contains("accepted as tab"));
    EXPECT_EQ(shownFrame(1), frame) << "shown in the page area";
}

TEST_F(LoginJourney, TheLoginPagesCommandsClearTheCacheAndGiveTheLoginUp) {
    const QString flash = QStringLiteral(".macromedia/Flash_Player/#SharedObjects/localhost/save.sol");
    const QString cached = QStringLiteral(".cache/Vantor/INetCache/Content/page.htm");
    const QString cookie = QStringLiteral(".cache/Vantor/INetCache/Cookies/alice@vantor.txt");
    for (const QString& file : {flash, cached, cookie}) {
        m_home.writeFile(file, "stored");
    }
    nextLoginAt("/login-commands.htm");
    m_vek.emplace(m_folder + "/vek", QStringList(), "vek.login=true;vek.startup=true");
    m_main = mainWindowOf(m_observer);
    ASSERT_NE(m_main, 0u);
    // "delcache" says it is done at once; "exitgame" then abandons the only login, which ends
    // the launcher.
    EXPECT_TRUE(answerMessageBox({QString::number(m_main)}, BoxButton::Only));
    EXPECT_TRUE(waitUntil(
        [&] { return !QFile::exists(m_home.filePath(flash)) && !QFile::exists(m_home.filePath(cached)); },
        kReactionTimeoutMs));
    EXPECT_TRUE(QFile::exists(m_home.filePath(cookie)));
    EXPECT_TRUE(m_vek->exitsCleanly(kLoginTimeoutMs));
    EXPECT_TRUE(waitUntil([&] { return pageProcesses().isEmpty(); }, kReactionTimeoutMs));
}

}  // namespace
