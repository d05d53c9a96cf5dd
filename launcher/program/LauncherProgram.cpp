#include "LauncherProgram.h"

#include "BrowserRuntime.h"
#include "CLoginBkDlg.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "COraven3App.h"
#include "COraven3Dlg.h"
#include "CacheClearing.h"
#include "Feeds.h"
#include "HiddenLauncher.h"
#include "InstallCrashHandlers.h"
#include "Paths.h"
#include "ShellIntegration.h"
#include "SkinImage.h"
#include "StartMode.h"
#include "Statistics.h"
#include "UpdateCheck.h"
#include "Version.h"
#include "endpoints.h"
#include "launcher/messages/MessageTable.h"
#include "platform/folders.h"
#include "platform/netcheck.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/x11/GuiWithoutOpenGl.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"
#include "settings.h"

#include <QIcon>
#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcLauncher, "vek.launcher", QtWarningMsg)

namespace {

constexpr std::chrono::seconds kNetworkCheckTimeout{3};

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

void installCrashHandlers(const CrashReportIdentity& identity) {
    SetCrashIdentity(identity.productTag, identity.gameName, identity.gameTag, identity.version,
                     identity.browserTag);
    if (!InstallCrashHandlers(true)) {
        qCInfo(lcLauncher, "crash reports are off: the crash helper did not start");
    }
}

void endRunningCopies() {
    QString program;
    if (GetProgramFilePath(program)) {
        EndProgramInstances(program);
    }
}

void sendStatistic(StartupStatistic which, COraven3App& app) {
    // One per process, made only by the roles that count.
    static UsageStatistics usage(settings::userStatisticFilePath(),
                                 [] { return QDateTime::currentDateTime(); });
    SendStartupStatistic(which, app, usage);
}

bool startUpdater(COraven3App& app) {
    return StartUpdater(app, {[](const QString& text, const QString& caption, int type,
                                 const QString& button1, const QString& button2) {
                                  return ShowMessageBox(nullptr, text, caption, type, button1, button2);
                              },
                              openInDefaultBrowser});
}

}  // namespace

LoginWindowServices DefaultLoginWindowServices() {
    return {openInDefaultBrowser, [] { StartCacheClearing(); }};
}

LauncherProgram::LauncherProgram(int& argc, char** argv)
    : m_argc(argc), m_argv(argv), m_arguments(argumentsOf(argc, argv)), m_mainArgs{argc, argv} {
    qCInfo(lcLauncher, "vek, installed version %d", Version::getVersion());
    // The launcher's windows talk to each other through X11, also on a Wayland desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

LauncherProgram::~LauncherProgram() = default;

StartupServices LauncherProgram::startupServices() {
    StartupServices services;
    services.recoverInterruptedInstall = [this] {
        // Named before the recovery may replace the program's own file.
        m_program = folders::programFile();
        return RecoverInterruptedUpdate();
    };
    services.restartProgram = [this] { replaceProcess(m_program, m_argv); };
    services.installCrashHandlers = installCrashHandlers;
    services.startUserInterface = [this] {
        // Only the roles that show pages run the browser engine, which draws with OpenGL contexts
        // shared across windows where the graphics hardware can do it. The main window's process
        // draws nothing with OpenGL, and a display without direct rendering only has a software
        // rasteriser, on which pages are drawn in software anyway: both skip the driver, whose
        // loading is most of their start-up.
        std::optional<GuiWithoutOpenGl> withoutOpenGl;
        if (ShowsPages(ParseStartMode(m_arguments)) && DisplayRendersDirectly()) {
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        } else {
            withoutOpenGl.emplace();
        }
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        m_application->setWindowIcon(QIcon(QStringLiteral(":/skin/128.png")));
        // Every role ends itself when its work is done, never because its windows are hidden.
        m_application->setQuitOnLastWindowClosed(false);
    };
    services.checkNetwork = [] {
        return checkNetworkConnection(endpoints::networkCheckAddress(), kNetworkCheckTimeout);
    };
    services.showMessageBox = [](const QString& text, const QString& caption, int type) {
        return ShowMessageBox(nullptr, text, caption, type);
    };
    // A feed's image is kept only when the caption bar's own loader can show it.
    services.fetchButtonFeed = [](FeedResults& results) { FetchButtonFeed(results, CanLoadImageFile); };
    services.fetchTipsFeed = [](FeedResults& results) { FetchTipsFeed(results, CanLoadImageFile); };
    services.checkForUpdate = [](COraven3App& app) { return CheckForUpdate(app); };
    services.startUpdater = startUpdater;
    services.sendStatistic = sendStatistic;
    services.runBrowserSubProcess = [this] {
        m_renderHandler = new CRenderHandler;
        return CefExecuteProcess(m_mainArgs, m_renderHandler, nullptr);
    };
    services.initialiseBrowserRuntime = [this] { InitialiseBrowserRuntime(m_mainArgs, m_renderHandler); };
    services.shutdownBrowserRuntime = CefShutdown;
    services.openInDefaultBrowser = openInDefaultBrowser;
    services.refreshShortcutsAndProtocol = [] {
        RefreshShortcuts();
        RegisterUrlProtocol();
    };
    services.uninstallCleanUp = RemoveRegistration;
    services.endRunningCopies = endRunningCopies;
    services.runLoginBackground = [] {
        CLoginBkDlg background(g_hOwnerWnd, DefaultLoginWindowServices());
        return background.DoModal();
    };
    services.postCloseToOwner = [](WindowHandle owner) {
        PostMessage(owner, WM_SYSCOMMAND, SC_CLOSE, LAUNCHER_MARKER);
    };
    services.windowExists = [](WindowHandle window) { return IsWindow(window); };
    services.createPageFrame = [this] {
        m_frame = std::make_unique<CMainFrame>();
        if (!m_frame->OnCreate()) {
            return false;
        }
        m_frame->view().OnInitialUpdate();
        m_frame->setWindowTitle(QStringLiteral("Vektra"));
        m_frame->hide();
        return true;
    };
    services.showHiddenLauncher = ShowHiddenLauncher;
    services.runMainWindow = [](const FeedResults& feeds) {
        COraven3Dlg mainWindow(feeds, DefaultMainWindowServices());
        mainWindow.DoModal();
    };
    return services;
}

int LauncherProgram::run(COraven3App& app) {
    const bool runsLoop = app.InitInstance();
    m_renderHandler = nullptr;
    if (runsLoop) {
        m_application->exec();
    }
    m_frame.reset();
    return app.ExitInstance();
}
