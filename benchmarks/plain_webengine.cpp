// The minimal Qt WebEngine program that login_journey_benchmark holds the launcher against: one
// view in a window shows the login page; when that page sends its "loadgame" command, a second
// view in the same running program shows the game page, as the launcher's login process goes
// on to show the game with its engine already started. Nothing of the launcher: engine defaults,
// except what the benchmark puts in the environment (the launcher's engine switches, no
// sandbox) and the sizes the launcher gives its two views.
//
//   plain_webengine LOGIN_ADDRESS [--software-scene-graph]
//
// --software-scene-graph draws the views in software, as the launcher does on a software GL;
// the default leaves the choice to Qt. With QT_LOGGING_RULES="plain=true" it says on standard
// error when it started, when its application and views exist and when a view's page has loaded.
#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

Q_LOGGING_CATEGORY(lcPlain, "plain", QtWarningMsg)

namespace {

// The launcher's login window holds its page at this size.
constexpr QSize kLoginViewSize(1102, 662);
// Its game page fills the maximised main window less the caption and the borders.
constexpr QMargins kGameViewMargins(4, 30, 4, 4);

// Hands the login page's "loadgame" command over, as the launcher's login window gets it: an
// address the page opens by script. The engine's default would drop an address of an unknown
// scheme that no click started before asking the page.
class LoginPage : public QWebEnginePage {
public:
    LoginPage(std::function<void(QUrl)> loadGame, QObject* parent)
        : QWebEnginePage(parent), m_loadGame(std::move(loadGame)) {
        settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (url.scheme() != QLatin1String("app")) {
            return true;
        }
        // app://loadgame/<account>|<game address>
        const QString command = QUrl::fromPercentEncoding(url.toEncoded());
        const qsizetype bar = command.indexOf(u'|');
        if (command.startsWith(QLatin1String("app://loadgame/")) && bar > 0) {
            m_loadGame(QUrl(command.mid(bar + 1)));
        }
        return false;
    }

private:
    std::function<void(QUrl)> m_loadGame;
};

void reportLoads(QWebEngineView* view, const char* name) {
    QObject::connect(view, &QWebEngineView::loadFinished, view,
                     [name](bool ok) { qCInfo(lcPlain, "loaded %s %s", name, ok ? "ok" : "failed"); });
}

}  // namespace

int main(int argc, char** argv) {
    qCInfo(lcPlain, "started");
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i) {
            list.append(QString::fromLocal8Bit(argv[i]));
        }
        return list;
    }();
    if (arguments.isEmpty() || arguments.size() > 2 ||
        (arguments.size() == 2 && arguments[1] != QLatin1String("--software-scene-graph"))) {
        std::fprintf(stderr, "usage: %s LOGIN_ADDRESS [--software-scene-graph]\n", argv[0]);
        return 2;
    }
    // Both before the application: the engine reads them when it starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (arguments.size() == 2) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication application(argc, argv);
    // The login view goes before the game view exists.
    application.setQuitOnLastWindowClosed(false);
    qCInfo(lcPlain, "application");

    QPointer<QWebEngineView> login = new QWebEngineView;
    QWebEngineView* game = nullptr;
    // Queued: the page that asks must not be deleted inside its own question.
    const auto loadGame = [&](const QUrl& address) {
        QMetaObject::invokeMethod(
            &application,
            [&, address] {
                if (game) {
                    return;
                }
                delete login;
                game = new QWebEngineView;
                const QScreen* screen = QGuiApplication::primaryScreen();
                game->resize(screen ? screen->availableGeometry().size().shrunkBy(kGameViewMargins)
                                    : kLoginViewSize);
                reportLoads(game, "game");
                game->show();
                game->load(address);
                qCInfo(lcPlain, "game view");
            },
            Qt::QueuedConnection);
    };
    login->setPage(new LoginPage(loadGame, login));
    login->resize(kLoginViewSize);
    reportLoads(login, "login");
    login->show();
    login->load(QUrl(arguments[0]));
    qCInfo(lcPlain, "login view");

    const int status = application.exec();
    delete game;
    delete login;
    return status;
}
