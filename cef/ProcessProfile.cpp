#include "ProcessProfile.h"

#include "BrowserImpl.h"
#include "CefPage.h"
#include "platform/keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>

namespace {

uint32_t eventFlagsOf(Qt::KeyboardModifiers modifiers) {
    uint32_t flags = EVENTFLAG_NONE;
    if (modifiers & Qt::ShiftModifier) {
        flags |= EVENTFLAG_SHIFT_DOWN;
    }
    if (modifiers & Qt::ControlModifier) {
        flags |= EVENTFLAG_CONTROL_DOWN;
    }
    if (modifiers & Qt::AltModifier) {
        flags |= EVENTFLAG_ALT_DOWN;
    }
    return flags;
}

// Shows every key typed into a browser to its client before the page gets it.
class BrowserKeyFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const CefRefPtr<BrowserImpl> browser = BrowserImpl::Containing(watched);
        // Only as the page's own input widget gets it: keys the page leaves alone come back to
        // the view and its parents, and must not be seen twice.
        if (!browser || !browser->view() || watched != browser->view()->focusProxy()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The engine leaves fullscreen only when the page asks; a player expects Esc to do it.
        if (key->key() == Qt::Key_Escape && browser->page() && browser->page()->isFullScreen()) {
            browser->page()->triggerAction(QWebEnginePage::ExitFullScreen);
        }
        const CefRefPtr<CefKeyboardHandler> handler = browser->client()->GetKeyboardHandler();
        if (!handler) {
            return false;
        }
        CefKeyEvent cefEvent;
        cefEvent.type = KEYEVENT_RAWKEYDOWN;
        cefEvent.windows_key_code = VirtualKeyFromQtKey(key->key(), key->modifiers());
        cefEvent.native_key_code = static_cast<int>(key->nativeScanCode());
        cefEvent.modifiers = eventFlagsOf(key->modifiers());
        cefEvent.is_system_key = key->modifiers().testFlag(Qt::AltModifier);
        bool isShortcut = false;
        return handler->OnPreKeyEvent(browser.get(), cefEvent, event, &isShortcut);
    }
};

std::optional<CefSettings> g_settings;
QWebEngineProfile* g_profile = nullptr;
BrowserKeyFilter* g_keyFilter = nullptr;

void dispatchDownload(QWebEngineDownloadRequest* download) {
    if (const CefRefPtr<BrowserImpl> browser = BrowserImpl::OfPage(download->page())) {
        if (const CefRefPtr<CefDownloadHandler> handler = browser->client()->GetDownloadHandler()) {
            handler->OnBeforeDownload(browser.get(), download->suggestedFileName());
        }
    }
    download->cancel();
}

// True when the application's views have no OpenGL on graphics hardware: a process started
// without OpenGL has no shared context, and the shared context may run on a software rasteriser.
bool softwareGl() {
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) {
        return true;
    }
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!shared->makeCurrent(&surface)) {
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = QByteArray(text ? text : "").toLower();
    shared->doneCurrent();
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader", "swrast"}) {
        if (renderer.contains(software)) {
            return true;
        }
    }
    return false;
}

QString absolute(const QString& path) {
    return path.isEmpty() ? path : QDir(path).absolutePath();
}

}  // namespace

void PrepareProcessProfile(const CefSettings& settings) {
    g_settings = settings;
    // Installed now, before any window of the process exists: a window's own key filter,
    // installed later, then runs first and sees keys before the page does.
    if (!g_keyFilter) {
        g_keyFilter = new BrowserKeyFilter;
        QCoreApplication::instance()->installEventFilter(g_keyFilter);
    }
}

QWebEngineProfile* ProcessProfile() {
    if (g_profile || !g_settings) {
        return g_profile;
    }
    const CefSettings& settings = *g_settings;
    // On a software rasteriser the engine gives pages no GPU feature anyway (no WebGL, software
    // canvas and compositing); drawing its views in software too shows the same pixels with
    // far less memory and a faster first page. Read by the engine when it starts, just below.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && softwareGl()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // A named profile keeps its files; the engine's default one would forget every login.
    g_profile = new QWebEngineProfile(QStringLiteral("browser"));
    const QString storage = absolute(settings.cache_path);
    const QString rootCache = absolute(settings.root_cache_path);
    g_profile->setPersistentStoragePath(storage);
    g_profile->setCachePath(rootCache.isEmpty() ? storage : rootCache);
    if (!settings.accept_language_list.isEmpty()) {
        g_profile->setHttpAcceptLanguage(settings.accept_language_list);
    }
    g_profile->setSpellCheckEnabled(false);

    QWebEngineSettings* pages = g_profile->settings();
    // Page commands and other addresses of unknown schemes reach the client whichever way the
    // page starts them (script, redirect, sub-frame), never only on a click.
    pages->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    pages->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    // Failed loads are the client's to show.
    pages->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    pages->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    pages->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    pages->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    QObject::connect(g_profile, &QWebEngineProfile::downloadRequested, g_profile, dispatchDownload);
    return g_profile;
}

void ReleaseProcessProfile() {
    g_settings.reset();
    if (g_keyFilter) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeEventFilter(g_keyFilter);
        }
        delete g_keyFilter;
        g_keyFilter = nullptr;
    }
    delete g_profile;
    g_profile = nullptr;
}
