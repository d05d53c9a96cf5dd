#include "Commands.h"

#include "Browsers.h"
#include "MyCefView.h"
#include "Output.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr int kFocusTimeoutMs = 3000;
constexpr int kFocusPollMs = 20;

int identifier(const QStringList& words) {
    return words.value(1).toInt();
}

// Runs `action` on the browser the command names, or answers "<command> none".
void withBrowser(const QStringList& words, const std::function<void(CefRefPtr<CefBrowser>)>& action) {
    if (const CefRefPtr<CefBrowser> browser = g_browsers.find(identifier(words))) {
        action(browser);
    } else {
        say(words[0] + " none");
    }
}

void withView(const QStringList& words, const std::function<void(QWebEngineView*)>& action) {
    if (QWebEngineView* view = g_browsers.viewOf(identifier(words))) {
        action(view);
    } else {
        say(words[0] + " none");
    }
}

bool hasKeyboard(const QWebEngineView* view) {
    const QWidget* focus = QApplication::focusWidget();
    return view->window()->isActiveWindow() && focus && (focus == view || view->isAncestorOf(focus));
}

// Answers once the page has the keyboard, or when it is clear it will not get it.
void waitForKeyboard(QPointer<QWebEngineView> view, QDeadlineTimer deadline) {
    if (!view || hasKeyboard(view) || deadline.hasExpired()) {
        say("focus " + flag(view && hasKeyboard(view)));
        return;
    }
    QTimer::singleShot(kFocusPollMs, [view, deadline] { waitForKeyboard(view, deadline); });
}

int showing(const std::function<bool(const QWidget*)>& kind) {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && kind(widget)) {
            ++count;
        }
    }
    return count;
}

}  // namespace

Commands::Commands(MyCefView* gameView) : m_gameView(gameView) {
    m_table = {
        {"load",
         [](const QStringList& w) {
             withBrowser(w, [&w](CefRefPtr<CefBrowser> browser) {
                 browser->GetMainFrame()->LoadURL(w.value(2));
                 say("load");
             });
         }},
        {"reload",
         [](const QStringList& w) {
             withBrowser(w, [](CefRefPtr<CefBrowser> browser) {
                 browser->Reload();
                 say("reload");
             });
         }},
        {"reloadnocache",
         [](const QStringList& w) {
             withBrowser(w, [](CefRefPtr<CefBrowser> browser) {
                 browser->ReloadIgnoreCache();
                 say("reloadnocache");
             });
         }},
        {"stop",
         [](const QStringList& w) {
             withView(w, [](QWebEngineView* view) {
                 view->page()->triggerAction(QWebEnginePage::Stop);
                 say("stop");
             });
         }},
        {"close",
         [](const QStringList& w) {
             withBrowser(w, [&w](CefRefPtr<CefBrowser> browser) {
                 browser->GetHost()->CloseBrowser(w.value(2) == QLatin1String("force"));
                 say("close");
             });
         }},
        {"mute",
         [](const QStringList& w) {
             withBrowser(w, [&w](CefRefPtr<CefBrowser> browser) {
                 browser->GetHost()->SetAudioMuted(w.value(2) == QLatin1String("1"));
                 say("mute " + flag(browser->GetHost()->IsAudioMuted()));
             });
         }},
        {"muted",
         [](const QStringList& w) {
             withBrowser(w, [](CefRefPtr<CefBrowser> browser) {
                 say("muted " + flag(browser->GetHost()->IsAudioMuted()));
             });
         }},
        {"js",
         [](const QStringList& w) {
             withView(w, [&w](QWebEngineView* view) {
                 view->page()->runJavaScript(w.mid(2).join(' '), [](const QVariant& result) {
                     say("js " + oneLine(result.toString()));
                 });
             });
         }},
        {"html",
         [](const QStringList& w) {
             withView(w, [](QWebEngineView* view) {
                 view->page()->toHtml([](const QString& html) { say("html " + oneLine(html)); });
             });
         }},
        {"text",
         [](const QStringList& w) {
             withView(w, [](QWebEngineView* view) {
                 view->page()->toPlainText([](const QString& text) { say("text " + oneLine(text)); });
             });
         }},
        {"focus",
         [](const QStringList& w) {
             withView(w, [](QWebEngineView* view) {
                 view->window()->activateWindow();
                 view->setFocus(Qt::OtherFocusReason);
                 waitForKeyboard(view, QDeadlineTimer(kFocusTimeoutMs));
             });
         }},
        {"window",
         [](const QStringList& w) {
             withView(w, [](QWebEngineView* view) {
                 const QPoint origin = view->mapToGlobal(QPoint(0, 0));
                 say(QStringLiteral("window %1 %2 %3 %4")
                         .arg(origin.x())
                         .arg(origin.y())
                         .arg(view->width())
                         .arg(view->height()));
             });
         }},
        {"menus",
         [](const QStringList&) {
             say(QStringLiteral("menus %1").arg(showing([](const QWidget* w) {
                 return qobject_cast<const QMenu*>(w);
             })));
         }},
        {"toplevels",
         [](const QStringList&) {
             say(QStringLiteral("toplevels %1").arg(showing([](const QWidget* w) { return w->isWindow(); })));
         }},
        {"view",
         [this](const QStringList&) {
             const CefRefPtr<CefBrowser> followed = m_gameView ? m_gameView->GetBrowser() : nullptr;
             say(QStringLiteral("view %1").arg(followed ? followed->GetIdentifier() : 0));
         }},
        {"quit",
         [](const QStringList&) {
             say("quit");
             QCoreApplication::exit(0);
         }},
    };
}

void Commands::run(const QString& line) {
    runLineCommand(m_table, line);
}
