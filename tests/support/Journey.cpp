/*
 * The Journey fixture's steps: SetUp builds a program folder in the temporary home and starts the
 * simulator, launchAt starts vek there and waits for its main window, and the other methods read
 * the simulator's request log, post to the main window through the observer agent and inspect the
 * main window's child frames with xwininfo. m_main is set by launchAt and used by the post, frame
 * and page-area methods, so these mean something only after a launch that returned true.
 */
#include "Journey.h"

#include "WaitUntil.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The message number posted to the main window, with 1 and 0 as its two values.
constexpr quint32 kAddAccount = 1030;

}  // namespace

void Journey::SetUp() {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X display (Xvfb)";
    // The simulator serves the pages and behaviours under the journey test data folder.
    ASSERT_TRUE(m_simulator.start(QStringLiteral(VEK_TEST_DATA_DIR "/journey")));
    m_screen = displaySize();
    ASSERT_TRUE(m_screen.isValid());
    m_folder = m_home.filePath("Program Files/vek");
    ASSERT_TRUE(QDir().mkpath(m_folder));
    // pageProcesses finds processes by this copy's path, so it is the copy, not the build's own
    // vek, that has to run.
    for (const char* file : {"vek", "libOstrel.so"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEK_PROGRAM_FOLDER "/") + file, m_folder + '/' + file))
            << file;
    }
    // The program folder's own "Oraven.ini" names the login page.
    m_home.writeFile("Program Files/vek/Oraven.ini",
                     "[Login]\r\nloginUrl=http://127.0.0.1:18401/login.htm\r\n");
}

bool Journey::launchAt(const QString& address, int mainWindowTimeoutMs) {
    // Set before vek starts, so its very first request for the login page is already redirected to
    // `address`.
    nextLoginAt(address);
    m_vek.emplace(m_folder + "/vek", QStringList(),
                  "vek.mainwindow=true;vek.login=true;vek.startup=true;vek.frame=true;vek.gameview=true;"
                  "vek.renderer=true");
    // Polled through the observer agent until exactly one main window exists or the time runs out.
    m_main = mainWindowOf(m_observer, mainWindowTimeoutMs);
    return m_main != 0;
}

void Journey::nextLoginAt(const QString& address) {
    m_simulator.setBehaviour("client", "/login.htm", "redirect", address);
}

QString Journey::servedPaths() const {
    QStringList paths;
    for (const SimulatorRequest& request : m_simulator.requests()) {
        paths << request.path;
    }
    return paths.join(' ');
}

int Journey::requestsFor(const QString& path) const {
    const QList<SimulatorRequest> requests = m_simulator.requests();
    // Counts exact path matches only, so "/login.htm" and "/login.htm?x=1" are counted apart.
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const SimulatorRequest& r) { return r.path == path; }));
}

void Journey::addAccountHere() {
    ASSERT_EQ(m_observer.ask(QStringLiteral("post %1 %2 1 0").arg(m_main).arg(kAddAccount)), "post 1");
}

QList<qint64> Journey::pageProcesses() const {
    QList<qint64> pids = processesRunningImage(QFileInfo(m_folder + "/vek").canonicalFilePath());
    if (m_vek) {
        // The main process, when one was started, is taken out, leaving the other copies of the
        // same program.
        pids.removeAll(m_vek->pid());
    }
    return pids;
}

QList<ChildWindow> Journey::tabFrames(int count, QRect area) {
    QList<ChildWindow> frames;
    waitUntil(
        [&] {
            frames.clear();
            // An empty `area` means the page area measured on each poll, since the main window may
            // still be moved or resized while frames come.
            const QRect wanted = area.isNull() ? mainPageArea() : area;
            for (const ChildWindow& child : childWindowsOf(m_main)) {
                if (child.rect == wanted) {
                    frames.append(child);
                }
            }
            // Done only when exactly `count` children cover the area and exactly one of them is
            // mapped, e.g. two tabs with the second one hidden.
            return frames.size() == count &&
                   std::count_if(frames.begin(), frames.end(),
                                 [](const ChildWindow& f) { return f.mapped; }) == 1;
        },
        kLoginTimeoutMs);
    if (frames.size() != count) {
        // On a timeout the failure lists every child as id@rect with "+" when mapped and "-" when
        // not, followed by the launcher's stderr.
        testing::Message children;
        for (const ChildWindow& child : childWindowsOf(m_main)) {
            children << ' ' << child.id << '@' << testing::PrintToString(child.rect)
                     << (child.mapped ? "+" : "-");
        }
        ADD_FAILURE() << frames.size() << " frames in the main window, " << count << " expected; children"
                      << children << "; " << m_vek->diagnostics().toStdString();
        return {};
    }
    return frames;
}

WindowHandle Journey::shownFrame(int count, QRect area) {
    for (const ChildWindow& frame : tabFrames(count, area)) {
        // tabFrames already required exactly one mapped frame, so the first mapped one is that
        // frame; the empty list of a timeout gives 0.
        if (frame.mapped) {
            return frame.id;
        }
    }
    return 0;
}
