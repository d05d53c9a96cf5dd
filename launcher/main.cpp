#include "BrowserRuntime.h"
#include "CLoginBkDlg.h"
#include "CMainFrame.h"
#include "CMessageBox.h"
#include "COraven3App.h"
#include "COraven3Dlg.h"
#include "CRenderHandler.h"
#include "CefRuntime.h"
#include "Feeds.h"
#include "HiddenLauncher.h"
#include "InstallCrashHandlers.h"
#include "MessageTable.h"
#include "ShellIntegration.h"
#include "Statistics.h"
#include "UpdateCheck.h"
#include "Version.h"
#include "endpoints.h"
#include "paths.h"
#include "platform/netcheck.h"
#include "platform/shell.h"
#include "platform/x11/WindowMessages.h"
#include "settings.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>

#include <memory>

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

}  // namespace

int main(int argc, char** argv) {
    // The launcher's windows talk to each other through X11, also on a Wayland desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    qCInfo(lcLauncher, "vek, installed version %d", Version::getVersion());

    std::unique_ptr<QApplication> application;
    const CefMainArgs mainArgs{argc, argv};
    // Start-up's own reference to the browser application object, for the whole start-up.
    CefRefPtr<CRenderHandler> renderHandler;
    StartupServices services;
    const QStringList arguments = argumentsOf(argc, argv);
    services.installCrashHandlers = [](const CrashReportIdentity& identity) {
        SetCrashIdentity(identity.productTag, identity.gameName, identity.gameTag, identity.version,
                         identity.browserTag);
        if (!InstallCrashHandlers(true)) {
            qCInfo(lcLauncher, "crash reports are off: the crash helper did not start");
        }
    };
    services.startUserInterface = [&] {
        // The browser engine draws with OpenGL contexts shared across windows.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        application = std::make_unique<QApplication>(argc, argv);
        application->setWindowIcon(QIcon(QStringLiteral(":/skin/128.png")));
        // Every role ends itself when its work is done, never because its windows are hidden.
        application->setQuitOnLastWindowClosed(false);
    };
    services.checkNetwork = [] {
        return checkNetworkConnection(endpoints::networkCheckAddress(), kNetworkCheckTimeout);
    };
    services.showMessageBox = [](const QString& text, const QString& caption, int type) {
        return ShowMessageBox(nullptr, text, caption, type);
    };
    services.openInDefaultBrowser = openInDefaultBrowser;
    services.refreshShortcutsAndProtocol = [] {
        RefreshShortcuts();
        RegisterUrlProtocol();
    };
    services.uninstallCleanUp = RemoveRegistration;
    services.endRunningCopies = [] {
        QString program;
        if (GetProgramFilePath(program)) {
            EndProgramInstances(program);
        }
    };
    services.fetchButtonFeed = FetchButtonFeed;
    services.fetchTipsFeed = FetchTipsFeed;
    services.checkForUpdate = CheckForUpdate;
    services.sendStatistic = [](StartupStatistic which, COraven3App& app) {
        // One per process, made only by the roles that count.
        static UsageStatistics usage(settings::userStatisticFilePath(),
                                     [] { return QDateTime::currentDateTime(); });
        SendStartupStatistic(which, app, usage);
    };
    services.startUpdater = [](COraven3App& app) {
        return StartUpdater(app, {[](const QString& text, const QString& caption, int type,
                                     const QString& button1, const QString& button2) {
                                      return ShowMessageBox(nullptr, text, caption, type, button1, button2);
                                  },
                                  openInDefaultBrowser});
    };
    services.runBrowserSubProcess = [&] {
        renderHandler = new CRenderHandler;
        return CefExecuteProcess(mainArgs, renderHandler, nullptr);
    };
    services.initialiseBrowserRuntime = [&] { InitialiseBrowserRuntime(mainArgs, renderHandler); };
    services.shutdownBrowserRuntime = CefShutdown;
    services.showHiddenLauncher = ShowHiddenLauncher;
    services.runMainWindow = [](const FeedResults& feeds) {
        COraven3Dlg mainWindow(feeds, DefaultMainWindowServices());
        mainWindow.DoModal();
    };
    services.runLoginBackground = [] {
        CLoginBkDlg background(g_hOwnerWnd, LoginWindowServices{openInDefaultBrowser, {}});
        return background.DoModal();
    };
    services.postCloseToOwner = [](WindowHandle owner) {
        PostMessage(owner, WM_SYSCOMMAND, SC_CLOSE, LAUNCHER_MARKER);
    };
    // The page process's frame; closing it ends the event loop.
    std::unique_ptr<CMainFrame> frame;
    services.createPageFrame = [&] {
        frame = std::make_unique<CMainFrame>();
        if (!frame->OnCreate()) {
            return false;
        }
        frame->view().OnInitialUpdate();
        frame->setWindowTitle(QStringLiteral("Vektra"));
        frame->hide();
        return true;
    };

    COraven3App app(arguments, std::move(services));
    const bool runsLoop = app.InitInstance();
    renderHandler = nullptr;
    if (runsLoop) {
        application->exec();
    }
    frame.reset();
    return app.ExitInstance();
}
