// The launcher's browser clients on the real engine: a browser-agent process per test runs the
// browser runtime as the launcher sets it up, in a temporary HOME, with pages of the publisher
// simulator; xdotool plays the player's mouse and keyboard.
#include "BuildSettings.h"
#include "SimulatorProcess.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "launcher/messages/MessageTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QUrl>

#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kEventTimeoutMs = 8000;
// How long a reaction that did not come is waited for; several times what the engine needs
// for one it does show (an error document appears within about 100 ms of the failure).
constexpr int kQuietMs = 1000;
constexpr int kPollMs = 50;

const QString kPages = QStringLiteral("http://%1/browser/").arg(QString(build_settings::clientHost));
constexpr int kHttpsPort = 18402;
// No simulator role listens on this address.
const QString kRefused = QStringLiteral("http://127.0.0.5:18401/refused.htm");

// The page commands the pages send, as their servers and scripts write them.
const QString kLinkCommand = QStringLiteral("app:loadgame?s1-%E5%BC%A0|http://127.0.0.1:18401/game.htm");
const QString kScriptCommand = QStringLiteral("app:loadgame?s2-%E6%9D%8E|http://127.0.0.1:18401/game.htm");
const QString kRedirectCommand = QStringLiteral("app:loadgame?s3-%E7%8E%8B|http://127.0.0.1:18401/game.htm");
const QString kFrameCommand = QStringLiteral("app:openurls|http://127.0.0.3:18401/news.htm?a=1&b=%E6%96%B0");
const QString kPopupCommand = QStringLiteral("app:openurls|http://127.0.0.3:18401/news.htm?id=%E5%BC%A0");
const QString kAuthorisation = QStringLiteral("http://%1/qzone/redirectToAuthorize.do?params=x")
                                   .arg(QString(build_settings::externalLoginHost));

// QWebEngineDownloadRequest::DownloadCancelled.
constexpr int kDownloadCancelled = 3;

QString page(const QString& name) {
    return kPages + name;
}

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// One browser-agent process (see its main.cpp and Commands.h). Its lines are kept as they come
// so a test can wait for the one it needs and count the others afterwards.
class BrowserAgent {
public:
    BrowserAgent(const QString& mode, const QString& address, const QStringList& extra = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VEK_BROWSER_AGENT), QStringList{mode, address} + extra);
        m_ready = m_process.waitForStarted() && !take("ready", kStartTimeoutMs).isEmpty();
    }
    ~BrowserAgent() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    BrowserAgent(const BrowserAgent&) = delete;
    BrowserAgent& operator=(const BrowserAgent&) = delete;

    bool ready() const { return m_ready; }

    void send(const QString& command) {
        m_process.write(command.toUtf8() + '\n');
        m_process.waitForBytesWritten();
    }
    // The command's answer without its name.
    QString ask(const QString& command, int timeoutMs = kEventTimeoutMs) {
        send(command);
        return take(command.section(' ', 0, 0), timeoutMs).section(' ', 1);
    }
    // Removes and returns the first line that is `words` or starts with `words` and a blank,
    // waiting for it; empty when none came in time.
    QString take(const QString& words, int timeoutMs = kEventTimeoutMs) {
        return takeIf([&words](const QString& line) { return line == words || line.startsWith(words + ' '); },
                      timeoutMs);
    }
    QString takeStarting(const QString& prefix, int timeoutMs = kEventTimeoutMs) {
        return takeIf([&prefix](const QString& line) { return line.startsWith(prefix); }, timeoutMs);
    }
    QString takeIf(const std::function<bool(const QString&)>& wanted, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (qsizetype i = 0; i < m_pending.size(); ++i) {
                if (wanted(m_pending[i])) {
                    return m_pending.takeAt(i);
                }
            }
            if (deadline.hasExpired() || !read(static_cast<int>(deadline.remainingTime()))) {
                return {};
            }
        }
    }
    // Every line so far, taken or not, that starts with `prefix`.
    QStringList seen(const QString& prefix) {
        read(0);
        QStringList found;
        for (const QString& line : std::as_const(m_transcript)) {
            if (line.startsWith(prefix)) {
                found << line;
            }
        }
        return found;
    }
    // What it said, then what it wrote to standard error.
    QString transcript() {
        read(0);
        return m_transcript.join('\n') + "\n--- standard error:\n" + QString::fromLocal8Bit(m_errors);
    }

    // Asks the page until `condition` holds for the answer to `command`; the last answer.
    QString askUntil(const QString& command, const std::function<bool(const QString&)>& condition,
                     int timeoutMs = kEventTimeoutMs) {
        QString answer;
        // Paced: a page flooded with questions leaves the player's input waiting.
        waitUntil(
            [&] {
                answer = ask(command);
                return condition(answer);
            },
            timeoutMs, kPollMs);
        return answer;
    }

private:
    // False when the agent has gone and nothing more can come.
    bool read(int waitMs) {
        if (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(waitMs);
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
            m_pending << line;
            m_transcript << line;
        }
        // Kept apart, and read all along so the agent never blocks on a full pipe.
        m_errors += m_process.readAllStandardError();
        return m_process.state() == QProcess::Running || m_process.bytesAvailable() > 0;
    }

    QProcess m_process;
    QStringList m_pending;
    QStringList m_transcript;
    QByteArray m_errors;
    bool m_ready = false;
};

// Requests for `address` (its query aside) in the simulator's log.
QList<SimulatorRequest> requestsFor(const SimulatorProcess& simulator, const QString& address) {
    const QUrl url(address);
    const QString host = QStringLiteral("%1:%2").arg(url.host()).arg(url.port(80));
    QList<SimulatorRequest> found;
    for (const SimulatorRequest& request : simulator.requests()) {
        if (request.host == host && request.path.section('?', 0, 0) == url.path()) {
            found << request;
        }
    }
    return found;
}

bool waitForRequests(const SimulatorProcess& simulator, const QString& address, qsizetype count) {
    return waitUntil([&] { return requestsFor(simulator, address).size() >= count; }, kEventTimeoutMs,
                     kPollMs);
}

QString errorDocumentText(const QString& url, const QString& error, int code) {
    return QStringLiteral("Failed to load URL %1 with error %2 (%3).").arg(url, error).arg(code);
}

// A click of `button` at `point` of the browser's view, once the page takes presses: the engine
// drops those of a page's first moments. Middle clicks in the view's far corner, where the pages
// have nothing, find that moment.
bool clickInPage(BrowserAgent& agent, int browser, QPoint point, int button = 1) {
    const QStringList view = agent.ask(QStringLiteral("window %1").arg(browser)).split(' ');
    if (view.size() != 4) {
        return false;
    }
    const QRect rect(view[0].toInt(), view[1].toInt(), view[2].toInt(), view[3].toInt());
    const QString js = QStringLiteral("js %1 ").arg(browser);
    agent.ask(js + "addEventListener('mousedown', () => window.pressFelt = true)");
    const QPoint probe = rect.bottomRight() - QPoint(10, 10);
    const bool ready = waitUntil(
        [&] {
            return xdotool(
                       {"mousemove", QString::number(probe.x()), QString::number(probe.y()), "click", "2"}) &&
                   agent.ask(js + "window.pressFelt === true") == "true";
        },
        kEventTimeoutMs, kPollMs);
    const QPoint at = rect.topLeft() + point;
    return ready && xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                             QString::number(button)});
}

class Browser : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    }
    void TearDown() override {
        if (HasFailure() && m_agent) {
            std::cerr << "browser-agent said:\n" << m_agent->transcript().toStdString() << std::endl;
        }
        m_agent.reset();
    }

    // Starts an agent whose lines are printed should the test fail.
    BrowserAgent& start(const QString& mode, const QString& address, const QStringList& extra = {},
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        m_agent.reset();
        m_agent = std::make_unique<BrowserAgent>(mode, address, extra, environment);
        return *m_agent;
    }

    TempHome m_home;
    SimulatorProcess m_simulator;
    std::unique_ptr<BrowserAgent> m_agent;
};

struct CommandCase {
    const char* how;  // commands.htm?how=…; empty: the player clicks the page's link
    QString command;
    bool mainFrame;
};

TEST_F(Browser, LoginPageHandsEveryPageCommandOverOnceAsWritten) {
    ASSERT_TRUE(m_simulator.start());
    m_simulator.setBehaviour("client", "/browser/to-app", "redirect", kRedirectCommand);
    BrowserAgent& agent = start("login", page("commands.htm"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + page("commands.htm")).isEmpty());

    const CommandCase cases[] = {
        {"", kLinkCommand, true},
        {"script", kScriptCommand, true},
        {"redirect", kRedirectCommand, true},
        {"frame", kFrameCommand, false},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.how);
        if (*c.how == 0) {
            ASSERT_TRUE(clickInPage(agent, 1, {40, 40}));
        } else {
            agent.send(QStringLiteral("load 1 %1?how=%2").arg(page("commands.htm"), c.how));
        }
        EXPECT_EQ(agent.take("handover"),
                  QStringLiteral("handover %1 navigation %2").arg(UM_PAGE_COMMAND).arg(c.command));
        const QString browsed = agent.takeIf(
            [](const QString& line) {
                return line.startsWith("OnBeforeBrowse") && line.contains(" answer=1 ");
            },
            kEventTimeoutMs);
        EXPECT_TRUE(browsed.startsWith("OnBeforeBrowse 1 main=" + QString::number(c.mainFrame)))
            << browsed.toStdString();
        EXPECT_TRUE(browsed.endsWith(" answer=1 " + c.command)) << browsed.toStdString();
    }
    // The page whose frame sent a command finishes its own load first: the engine would not
    // report a load started before that. A command that was to arrive twice has arrived once
    // the next page has loaded.
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + page("commands.htm?how=frame")).isEmpty());
    agent.send("load 1 " + page("popup.htm"));
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + page("popup.htm")).isEmpty());
    for (const CommandCase& c : cases) {
        EXPECT_EQ(agent.seen("handover").filter(c.command, Qt::CaseSensitive).size(), 1) << c.how;
        EXPECT_EQ(agent.seen("OnBeforeBrowse").filter(c.command, Qt::CaseSensitive).size(), 1) << c.how;
    }
}

TEST_F(Browser, LoginPageHandsPopUpsOverOrToTheDesktopBrowserAndOpensNone) {
    ASSERT_TRUE(m_simulator.start());
    // The desktop's opener, as the player's browser would get the address.
    const QString opened = m_home.filePath("opened.txt");
    m_home.writeFile("bin/xdg-open",
                     QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(opened).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(m_home.filePath("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", m_home.filePath("bin") + ':' + environment.value("PATH"));
    BrowserAgent& agent = start("login", page("popup.htm"), {}, environment);
    ASSERT_TRUE(agent.ready());

    struct PopupCase {
        const char* open;  // popups.htm?open=…
        QString handover;  // empty: none, the desktop opens the address
        QString desktop;
    };
    const PopupCase cases[] = {
        {"command", QStringLiteral("handover %1 popup %2").arg(UM_PAGE_COMMAND).arg(kPopupCommand), {}},
        {"authorise",
         QStringLiteral("handover %1 external %2").arg(UM_EXTERNAL_LOGIN).arg(kAuthorisation),
         {}},
        {"web", {}, page("popup.htm")},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.open);
        agent.send(QStringLiteral("load 1 %1?open=%2").arg(page("popups.htm"), c.open));
        const QString asked = agent.take("OnBeforePopup 1");
        EXPECT_TRUE(
            asked.endsWith(" answer=1 " + (c.handover.isEmpty() ? c.desktop : c.handover.section(' ', 3))))
            << asked.toStdString();
        if (!c.handover.isEmpty()) {
            EXPECT_EQ(agent.take("handover"), c.handover);
        } else {
            EXPECT_TRUE(waitUntil([&] { return m_home.readFile("opened.txt") == c.desktop.toUtf8() + '\n'; },
                                  kEventTimeoutMs, kPollMs))
                << m_home.readFile("opened.txt").toStdString();
        }
    }
    EXPECT_TRUE(agent.seen("OnAfterCreated").filter("popup=1").isEmpty());
    EXPECT_EQ(agent.seen("handover").size(), 2);
    EXPECT_EQ(agent.ask("toplevels"), "1");
}

TEST_F(Browser, LoadEndsAreTheMainFramesWithTheirStatusAndA404IsNoError) {
    ASSERT_TRUE(m_simulator.start());
    BrowserAgent& agent = start("login", page("frames.htm"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + page("frames.htm")).isEmpty());
    // Both sub-frames were asked for, the second answered 404: neither is the page's load.
    EXPECT_EQ(requestsFor(m_simulator, page("popup.htm")).size(), 1);
    EXPECT_EQ(requestsFor(m_simulator, page("missing-frame.htm")).value(0).status, 404);

    agent.send("load 1 " + page("missing.htm"));
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 404 " + page("missing.htm")).isEmpty());
    // The server's own answer stays: a 404 is a page, not a failure.
    EXPECT_EQ(agent.ask("text 1"), "not found\\n");
    agent.send("load 1 " + page("popup.htm"));
    ASSERT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + page("popup.htm")).isEmpty());

    EXPECT_EQ(agent.seen("OnLoadEnd").size(), 3);
    EXPECT_TRUE(agent.seen("OnLoadError").isEmpty());
}

TEST_F(Browser, GamePageShowsTheErrorDocumentForAFailedLoadAndNothingForAnAbortedOne) {
    ASSERT_TRUE(m_simulator.start());
    // Headers at once, then nothing for seconds: a load a player can stop.
    m_simulator.setBehaviour("client", "/browser/slow.htm", "slow", "<p>slow page</p>", 3000);
    BrowserAgent& agent = start("game", page("popup.htm"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("loaded 1 1 " + page("popup.htm")).isEmpty());

    agent.send("load 1 " + page("slow.htm"));
    ASSERT_TRUE(waitForRequests(m_simulator, page("slow.htm"), 1));
    agent.send("stop 1");
    ASSERT_FALSE(agent.take("loaded 1 0").isEmpty());
    EXPECT_TRUE(agent.takeStarting("loading 1 data:", kQuietMs).isEmpty());
    EXPECT_FALSE(agent.ask("text 1").contains("Failed to load URL"));

    agent.send("load 1 " + kRefused);
    QElapsedTimer clock;
    clock.start();
    ASSERT_FALSE(agent.takeStarting("loaded 1 1 data:text/html").isEmpty());
    EXPECT_LT(clock.elapsed(), kQuietMs);
    const QString text = errorDocumentText(kRefused, "ERR_CONNECTION_REFUSED", -102);
    EXPECT_EQ(agent.ask("text 1"), text);
    EXPECT_TRUE(agent.ask("html 1").contains("<body bgcolor=\"white\"><h2>" + text + "</h2></body>"));
}

struct MenuCase {
    const char* mode;
    const char* menus;  // context menus showing after the right click
};

TEST_F(Browser, ContextMenusNeverOpenInTheLaunchersPages) {
    ASSERT_TRUE(m_simulator.start());
    // The engine's defaults show a menu: the check below can see one.
    for (const MenuCase& c : {MenuCase{"record", "1"}, MenuCase{"game", "0"}, MenuCase{"login", "0"}}) {
        SCOPED_TRACE(c.mode);
        BrowserAgent& agent = start(c.mode, page("input.htm"));
        ASSERT_TRUE(agent.ready());
        ASSERT_FALSE(agent.take("loaded 1 1 " + page("input.htm")).isEmpty());
        const QString windows = agent.ask("toplevels");
        ASSERT_TRUE(clickInPage(agent, 1, {100, 100}, 3));
        // The page heard the right click; whatever the browser makes of it comes before the
        // page's next answer.
        EXPECT_TRUE(agent
                        .askUntil("js 1 sessionStorage.getItem('events')",
                                  [](const QString& events) { return events.contains("contextmenu"); })
                        .contains("contextmenu"));
        EXPECT_EQ(agent.askUntil("menus", [&c](const QString& menus) { return menus == c.menus; }), c.menus);
        if (QByteArray(c.menus) == "0") {
            EXPECT_EQ(agent.ask("toplevels"), windows);
        }
    }
}

TEST_F(Browser, DownloadsNeverStartNorLeaveAFile) {
    ASSERT_TRUE(m_simulator.start());
    m_simulator.setBehaviour("client", "/browser/report.txt", "attachment");
    for (const char* mode : {"login", "game"}) {
        SCOPED_TRACE(mode);
        BrowserAgent& agent = start(mode, page("download.htm"));
        ASSERT_TRUE(agent.ready());
        // Already cancelled when anyone after the layer hears of it.
        const QString download = agent.take("download");
        EXPECT_EQ(download.section(' ', 1, 1).toInt(), kDownloadCancelled) << download.toStdString();
        EXPECT_EQ(download.section(' ', 2, 2), "report.txt");
        const QString folder = download.section(' ', 3);
        if (QByteArray(mode) == "login") {
            EXPECT_FALSE(agent.take("OnBeforeDownload 1 report.txt").isEmpty());
        }
        // The load that turned into a download ends as aborted, with no error document after it.
        ASSERT_FALSE(agent.take("loaded 1 0 " + page("download.htm")).isEmpty());
        agent.send("load 1 " + page("popup.htm"));
        ASSERT_FALSE(agent.take("loaded 1 1 " + page("popup.htm")).isEmpty());
        EXPECT_TRUE(agent.seen("loading 1 data:").isEmpty());

        ASSERT_TRUE(folder.startsWith(m_home.path())) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            EXPECT_FALSE(QFileInfo(file).fileName().startsWith("report")) << file.toStdString();
        }
    }
    EXPECT_EQ(requestsFor(m_simulator, page("report.txt")).size(), 2);
}

struct CertificateCase {
    const char* mode;
    QStringList extra;
    bool loads;
};

TEST_F(Browser, LoginClientRefusesACertificateThatDoesNotCheckOut) {
    ASSERT_TRUE(m_simulator.start({}, {"--https-port", QString::number(kHttpsPort)}));
    const QString address = QStringLiteral("https://127.0.0.1:%1/browser/popup.htm").arg(kHttpsPort);
    // A client that accepts it shows the page: the listener works, the refusal is the client's.
    const CertificateCase cases[] = {
        {"login", {}, false},
        {"record", {"accept-certificates"}, true},
    };
    for (const CertificateCase& c : cases) {
        SCOPED_TRACE(c.mode);
        BrowserAgent& agent = start(c.mode, address, c.extra);
        ASSERT_TRUE(agent.ready());
        EXPECT_EQ(agent.take("OnCertificateError 1"),
                  QStringLiteral("OnCertificateError 1 -202 answer=%1 %2").arg(int(c.loads)).arg(address));
        if (c.loads) {
            EXPECT_FALSE(agent.take("OnLoadEnd 1 main=1 200 " + address).isEmpty());
            EXPECT_EQ(agent.ask("text 1"), "An ordinary page opened as a pop-up.");
        } else {
            EXPECT_FALSE(
                agent.take("OnLoadError 1 main=1 -202 ERR_CERT_AUTHORITY_INVALID " + address).isEmpty());
            ASSERT_FALSE(agent.takeStarting("loaded 1 1 data:text/html").isEmpty());
            EXPECT_EQ(agent.ask("text 1"), errorDocumentText(address, "ERR_CERT_AUTHORITY_INVALID", -202));
        }
        EXPECT_EQ(requestsFor(m_simulator, address).size(), int(c.loads));
    }
}

TEST_F(Browser, GamePopUpIsFollowedByTheViewUntilItCloses) {
    ASSERT_TRUE(m_simulator.start());
    BrowserAgent& agent = start("game", page("popups.htm?open=web"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("BrowserCreated 1").isEmpty());
    // The page frame sits in the main window below its caption, the browser filling it.
    EXPECT_EQ(agent.ask("window 1"), "4 30 992 666");

    // A window of its own with the game's client: its delegate, the view, hears of it.
    ASSERT_FALSE(agent.take("BrowserCreated 2").isEmpty());
    ASSERT_FALSE(agent.take("loaded 2 1 " + page("popup.htm")).isEmpty());
    EXPECT_EQ(agent.ask("view"), "2");
    EXPECT_EQ(agent.ask("toplevels"), "2");

    agent.send("js 2 window.close()");
    EXPECT_FALSE(agent.take("BrowserClosing 2").isEmpty());
    EXPECT_FALSE(agent.take("BrowserClosed 2").isEmpty());
    EXPECT_EQ(agent.ask("view"), "0");
    EXPECT_EQ(agent.ask("toplevels"), "1");

    // The view has let go of the client: the next pop-up opens without it hearing.
    agent.send("js 1 window.open('/browser/popup.htm?again')");
    ASSERT_TRUE(waitForRequests(m_simulator, page("popup.htm"), 2));
    EXPECT_EQ(agent.askUntil("toplevels", [](const QString& n) { return n == "2"; }), "2");
    EXPECT_TRUE(agent.seen("BrowserCreated 3").isEmpty());
}

TEST_F(Browser, F5InTheGamePageReloadsItOnceWithoutTheCache) {
    ASSERT_TRUE(m_simulator.start());
    BrowserAgent& agent = start("game", page("input.htm"));
    ASSERT_TRUE(agent.ready());
    // The second page is of another site, which the engine shows through a new input widget.
    const QString elsewhere = QStringLiteral("http://%1/").arg(QString(build_settings::communityHost));
    for (const QString& address : {page("input.htm"), elsewhere}) {
        SCOPED_TRACE(address.toStdString());
        if (address == elsewhere) {
            agent.send("load 1 " + address);
        }
        ASSERT_FALSE(agent.take("loaded 1 1 " + address).isEmpty());
        ASSERT_EQ(agent.ask("focus 1"), "1");
        ASSERT_TRUE(xdotool({"key", "F5"}));

        ASSERT_FALSE(agent.take("loaded 1 1 " + address).isEmpty());
        const QList<SimulatorRequest> requests = requestsFor(m_simulator, address);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].headers.value("Cache-Control"), "no-cache");
        EXPECT_EQ(requests[1].headers.value("Pragma"), "no-cache");
    }
    EXPECT_EQ(agent.seen("loaded").size(), 4);
}

TEST_F(Browser, FullscreenIsReportedToTheMainWindowAndEscLeavesIt) {
    ASSERT_TRUE(m_simulator.start());
    BrowserAgent& agent = start("game", page("fullscreen.htm"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("loaded 1 1 " + page("fullscreen.htm")).isEmpty());
    const std::function<bool()> click = [&] { return clickInPage(agent, 1, {100, 80}); };
    const std::function<bool()> escape = [&] {
        return agent.ask("focus 1") == "1" && xdotool({"key", "Escape"});
    };
    const std::pair<const char*, std::function<bool()>> ways[] = {{"page", click}, {"Esc", escape}};
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(click());
        EXPECT_FALSE(agent.take("FullscreenChanged 1").isEmpty());
        EXPECT_FALSE(agent.take(QStringLiteral("msg %1 1 0").arg(UM_FULLSCREEN)).isEmpty());
        ASSERT_TRUE(leave());
        EXPECT_FALSE(agent.take("FullscreenChanged 0").isEmpty());
        EXPECT_FALSE(agent.take(QStringLiteral("msg %1 0 0").arg(UM_FULLSCREEN)).isEmpty());
    }
}

TEST_F(Browser, MutingIsTheBrowsersAndLeavesThePageSoundPlaying) {
    ASSERT_TRUE(m_simulator.start());
    BrowserAgent& agent = start("game", page("sound.htm"));
    ASSERT_TRUE(agent.ready());
    ASSERT_FALSE(agent.take("loaded 1 1 " + page("sound.htm")).isEmpty());
    EXPECT_EQ(agent.ask("muted 1"), "0");
    ASSERT_TRUE(clickInPage(agent, 1, {100, 80}));
    const QString playing = "js 1 [tone.paused, tone.muted, tone.currentTime > 0].join()";
    EXPECT_EQ(agent.askUntil(playing, [](const QString& state) { return state == "false,false,true"; }),
              "false,false,true");

    EXPECT_EQ(agent.ask("mute 1 1"), "1");
    EXPECT_EQ(agent.ask(playing), "false,false,true");
    EXPECT_EQ(agent.ask("muted 1"), "1");
    // The mute belongs to the browser, not to the page it shows.
    agent.send("load 1 " + page("popup.htm"));
    ASSERT_FALSE(agent.take("loaded 1 1 " + page("popup.htm")).isEmpty());
    EXPECT_EQ(agent.ask("muted 1"), "1");
    EXPECT_EQ(agent.ask("mute 1 0"), "0");
    EXPECT_EQ(agent.ask("muted 1"), "0");
}

}  // namespace
