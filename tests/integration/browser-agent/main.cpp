// browser-agent <record|game|login> <address> [accept-certificates]: the launcher's browser
// runtime, set up as the launcher sets it up (in the HOME it is given), with one browser on
// the address:
//   record  a client with the engine's defaults in a plain window ("accept-certificates" lets
//           pages with an unchecked certificate load);
//   game    the game page's client in the game page's view, inside a frame window, with a
//           hidden window as the main window it reports to;
//   login   the login page's client in a window that takes the page's hand-overs.
// Prints one line per callback, delegate call and message (see Clients.h, Hosts.h, Browsers.h),
// then obeys the commands in Commands.h, one per line on stdin, until "quit" or the end of stdin.
#include "BrowserRuntime.h"
#include "Browsers.h"
#include "CRenderHandler.h"
#include "CefRuntime.h"
#include "Clients.h"
#include "Commands.h"
#include "Hosts.h"
#include "Output.h"
#include "StartMode.h"
#include "StdinLines.h"
#include "platform/x11/WindowHandles.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr QRect kWindow(0, 0, 800, 600);
// The main window a page reports to; the page frame is placed inside it once its browser exists.
constexpr QRect kMainWindow(0, 0, 1000, 700);

void createBrowser(QWidget* host, CefRefPtr<CefClient> client, const QString& address) {
    CefWindowInfo windowInfo;
    windowInfo.SetAsChild(host, host->rect());
    if (!CefBrowserHost::CreateBrowser(windowInfo, client, address, CefBrowserSettings(), nullptr, nullptr)) {
        say("nobrowser");
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    const CefMainArgs mainArgs{argc, argv};
    CefRefPtr<CRenderHandler> renderHandler = new CRenderHandler;
    if (CefExecuteProcess(mainArgs, renderHandler, nullptr) >= 0) {
        return 0;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (arguments.size() < 3 || (mode != "record" && mode != "game" && mode != "login")) {
        say("usage: browser-agent <record|game|login> <address> [accept-certificates]");
        return 2;
    }
    InitialiseBrowserRuntime(mainArgs, renderHandler);
    renderHandler = nullptr;

    int result = 0;
    {
        std::unique_ptr<MessageWindow> window;
        std::unique_ptr<QWidget> frame;
        RecordingView* gameView = nullptr;
        if (mode == "game") {
            window = std::make_unique<MessageWindow>(QStringLiteral("browser-agent main"), kMainWindow);
            g_hOwnerWnd = HandleOf(window.get());
            frame = std::make_unique<QWidget>();
            frame->setWindowTitle(QStringLiteral("browser-agent page"));
            frame->setGeometry(kWindow);
            auto* layout = new QVBoxLayout(frame.get());
            layout->setContentsMargins(0, 0, 0, 0);
            gameView = new RecordingView(frame.get(), arguments[2]);
            layout->addWidget(gameView);
            layout->activate();
            gameView->OnInitialUpdate();
        } else {
            window = std::make_unique<MessageWindow>(QStringLiteral("browser-agent"), kWindow);
            window->show();
            const CefRefPtr<CefClient> client =
                mode == "login"
                    ? CefRefPtr<CefClient>(new RecordingLoginClient)
                    : CefRefPtr<CefClient>(new RecordingClient(arguments.value(3) == "accept-certificates"));
            createBrowser(window.get(), client, arguments[2]);
        }

        Commands commands(gameView);
        StdinLines input;
        QObject::connect(&input, &StdinLines::line, [&commands](const QString& line) { commands.run(line); });
        QObject::connect(&input, &StdinLines::closed, [] { QCoreApplication::exit(0); });
        say("ready");
        result = application.exec();
        g_browsers.clear();
    }
    // The windows took their browsers with them; the runtime closes whatever is left (pop-ups).
    CefShutdown();
    return result;
}
