#include "COraven3App.h"

#include "ProductVersion.h"
#include "endpoints.h"
#include "platform/DialogResult.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "vek.startup", QtWarningMsg)

namespace {

const CrashReportIdentity kCrashIdentity{"client", "Vektra", "vek", ProductVersion(), "chrome"};
const QString kNoNetworkText = QStringLiteral("当前网络不可用，请检查网络连接是否正常！");
const QString kCaption = QStringLiteral("Vektra");

// The roles a player or an installer starts; the others are started by a running launcher,
// which has recovered already.
bool RecoversInstalls(StartMode mode) {
    return mode != SM_BROWSER_CHILD && !ShowsPages(mode);
}

// A hand-over this build does not have is skipped, and said so; the roles that cannot do
// without one end there.
template <class Function>
bool wired(const Function& handOver, const char* what) {
    if (!handOver) {
        qCInfo(lcStartup, "%s: not part of this build", what);
    }
    return static_cast<bool>(handOver);
}

}  // namespace

COraven3App::COraven3App(QStringList arguments, StartupServices services)
    : m_arguments(std::move(arguments)), m_services(std::move(services)) {}

bool COraven3App::InitInstance() {
    // Before anything else: a launcher that runs beside a half-replaced version would start
    // its other processes from files of both.
    if (RecoversInstalls(ParseStartMode(m_arguments)) && m_services.recoverInterruptedInstall &&
        m_services.recoverInterruptedInstall()) {
        qCInfo(lcStartup, "an interrupted install was finished or undone: starting afresh");
        if (m_services.restartProgram) {
            m_services.restartProgram();
        }
    }
    if (m_services.installCrashHandlers) {
        m_services.installCrashHandlers(kCrashIdentity);
    } else {
        qCInfo(lcStartup, "crash reporting is not part of this build");
    }
    m_services.startUserInterface();

    if (!m_services.checkNetwork()) {
        qCInfo(lcStartup, "no network");
        if (ownerHasGone()) {
            qCInfo(lcStartup, "the main window that started this process has gone");
            return false;
        }
        if (wired(m_services.showMessageBox, "the message box")) {
            m_services.showMessageBox(kNoNetworkText, kCaption, MB_OK);
        }
        return false;
    }

    const StartMode mode = ParseStartMode(m_arguments);
    qCInfo(lcStartup, "start mode %d", mode);
    if (ShowsPages(mode)) {
        qCInfo(lcStartup) << "page role for the main window" << g_hOwnerWnd << "arguments"
                          << m_arguments.mid(1);
    }
    if (ShowsPages(mode) && g_hOwnerWnd == 0) {
        // Without a main window to report to, a login or page process has nothing to do.
        qCInfo(lcStartup, "no usable owner window handle");
        return false;
    }
    if (mode != SM_BROWSER_CHILD) {
        m_hUrlCopied = std::make_shared<ManualResetEvent>();
        m_hRequestDone = std::make_shared<ManualResetEvent>();
    }
    return runRole(mode);
}

// A login or page process whose main window has gone since it was started (ended, or killed,
// while this one was starting) has no one to show anything to: a box it opened would stay on
// the desktop for ever, with no launcher behind it.
bool COraven3App::ownerHasGone() const {
    return ShowsPages(ParseStartMode(m_arguments)) && g_hOwnerWnd != 0 && m_services.windowExists &&
           !m_services.windowExists(g_hOwnerWnd);
}

bool COraven3App::runRole(StartMode mode) {
    if (mode == SM_INSTALLED) {
        if (wired(m_services.refreshShortcutsAndProtocol, "shell integration")) {
            m_services.refreshShortcutsAndProtocol();
        }
        sendStatistic(StartupStatistic::Install);
        return false;
    }
    if (mode == SM_UNINSTALL) {
        if (wired(m_services.uninstallCleanUp, "shell integration")) {
            m_services.uninstallCleanUp();
        }
        sendStatistic(StartupStatistic::Uninstall);
        if (wired(m_services.endRunningCopies, "shell integration")) {
            m_services.endRunningCopies();
        }
        return false;
    }

    if ((mode == SM_SHORTCUT || mode == SM_NORMAL || mode == SM_OTHER) && m_services.showHiddenLauncher &&
        m_services.showHiddenLauncher()) {
        return false;
    }

    FeedResults feeds;
    if (mode != SM_BROWSER_CHILD) {
        if (wired(m_services.fetchButtonFeed, "the button feed")) {
            m_services.fetchButtonFeed(feeds);
        }
        if (wired(m_services.fetchTipsFeed, "the tips feed")) {
            m_services.fetchTipsFeed(feeds);
        }
    }
    if (updateTakesOver(mode, feeds) || !runBrowserRuntime(mode)) {
        return false;
    }

    switch (mode) {
        case SM_PORTAL:
            if (wired(m_services.openInDefaultBrowser, "the shell")) {
                m_services.openInDefaultBrowser(endpoints::portalStartPage());
            }
            sendStatistic(StartupStatistic::Portal);
            return false;
        case SM_NEW_GAME:
            return runNewGame();
        case SM_GAME_HALL:
            return wired(m_services.createPageFrame, "the page frame") && m_services.createPageFrame();
        case SM_SHORTCUT:
        case SM_NORMAL:
            if (wired(m_services.refreshShortcutsAndProtocol, "shell integration")) {
                m_services.refreshShortcutsAndProtocol();
            }
            sendStatistic(StartupStatistic::Active);
            break;
        default:
            break;
    }
    if (wired(m_services.runMainWindow, "the main game window")) {
        m_services.runMainWindow(feeds);
    }
    return false;
}

void COraven3App::sendStatistic(StartupStatistic statistic) {
    if (wired(m_services.sendStatistic, "statistics")) {
        m_services.sendStatistic(statistic, *this);
    }
}

// True when the updater took over: the process then ends. An updater that could not be
// started leaves the player the installed version rather than nothing.
bool COraven3App::updateTakesOver(StartMode mode, const FeedResults& feeds) {
    // Only the main-window roles of a shortcut, a plain start or a protocol address update;
    // an unrecognised argument opens the main window without.
    if ((mode != SM_SHORTCUT && mode != SM_NORMAL) || feeds.updateFlag != 1 ||
        !wired(m_services.checkForUpdate, "the update check") || !m_services.checkForUpdate(*this)) {
        return false;
    }
    if (!wired(m_services.startUpdater, "the updater hand-over") || !m_services.startUpdater(*this)) {
        return false;
    }
    sendStatistic(StartupStatistic::Update);
    return true;
}

// False when the process must end here: it was a runtime sub-process, or it shows pages and
// there is no runtime to show them with.
bool COraven3App::runBrowserRuntime(StartMode mode) {
    if (!wired(m_services.runBrowserSubProcess, "the browser runtime") ||
        !wired(m_services.initialiseBrowserRuntime, "the browser runtime")) {
        return mode != SM_BROWSER_CHILD && !ShowsPages(mode);
    }
    // A process started as one of the runtime's own ends here even when the runtime declines
    // it (the switch is matched in any letter case, the runtime's test is exact): it must never
    // go on to fetch, log in or open a main window.
    if (m_services.runBrowserSubProcess() >= 0 || mode == SM_BROWSER_CHILD) {
        return false;
    }
    m_services.initialiseBrowserRuntime();
    return true;
}

bool COraven3App::runNewGame() {
    if (!wired(m_services.runLoginBackground, "the login window") ||
        !wired(m_services.postCloseToOwner, "window messages") ||
        !wired(m_services.createPageFrame, "the page frame")) {
        return false;
    }
    if (m_services.runLoginBackground() == IDCANCEL) {
        m_services.postCloseToOwner(g_hOwnerWnd);
        return false;
    }
    return m_services.createPageFrame();
}

int COraven3App::ExitInstance() {
    m_hUrlCopied.reset();
    m_hRequestDone.reset();
    if (m_services.shutdownBrowserRuntime) {
        m_services.shutdownBrowserRuntime();
    }
    return 0;
}
