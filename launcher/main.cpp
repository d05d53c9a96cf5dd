#include "CMessageBox.h"
#include "COraven3App.h"
#include "COraven3Dlg.h"
#include "Version.h"
#include "endpoints.h"
#include "platform/netcheck.h"
#include "platform/shell.h"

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
    StartupServices services;
    services.startUserInterface = [&] {
        application = std::make_unique<QApplication>(argc, argv);
        application->setWindowIcon(QIcon(QStringLiteral(":/skin/128.png")));
    };
    services.checkNetwork = [] {
        return checkNetworkConnection(endpoints::networkCheckAddress(), kNetworkCheckTimeout);
    };
    services.showMessageBox = [](const QString& text, const QString& caption, int type) {
        return ShowMessageBox(nullptr, text, caption, type);
    };
    services.openInDefaultBrowser = openInDefaultBrowser;
    services.runMainWindow = [&](const FeedResults& feeds) {
        // The window hides and shows itself; only its own shut-down ends the process.
        application->setQuitOnLastWindowClosed(false);
        COraven3Dlg mainWindow(feeds, DefaultMainWindowServices());
        mainWindow.DoModal();
    };

    COraven3App app(argumentsOf(argc, argv), std::move(services));
    if (app.InitInstance()) {
        application->exec();
    }
    return app.ExitInstance();
}
