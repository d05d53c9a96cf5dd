#include "Hosts.h"

#include "Browsers.h"
#include "HandOverBuffer.h"
#include "Output.h"
#include "launcher/messages/MessageTable.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"

namespace {

QString bufferName(const HandOverBuffer* buffer) {
    if (buffer == &g_navigationCommandBuffer) {
        return QStringLiteral("navigation");
    }
    if (buffer == &g_popupCommandBuffer) {
        return QStringLiteral("popup");
    }
    if (buffer == &g_externalLoginBuffer) {
        return QStringLiteral("external");
    }
    return QStringLiteral("unknown");
}

}  // namespace

MessageWindow::MessageWindow(const QString& title, const QRect& geometry) {
    setWindowTitle(title);
    setGeometry(geometry);
    HandleOf(this);
    // Their lParam points into this process.
    KeepMessageLocal(UM_PAGE_COMMAND);
    KeepMessageLocal(UM_EXTERNAL_LOGIN);
}

qint64 MessageWindow::handleMessage(quint32 message, quint64 wParam, quint64 lParam) {
    if (message == UM_PAGE_COMMAND || message == UM_EXTERNAL_LOGIN) {
        auto* buffer = reinterpret_cast<HandOverBuffer*>(lParam);
        const QString name = bufferName(buffer);
        // Only the process's own buffers are read; anything else is reported, not touched.
        const QString text = name == QLatin1String("unknown") ? QString() : buffer->Take();
        say(QStringLiteral("handover %1 %2 %3").arg(message).arg(name, text));
        return 0;
    }
    say(QStringLiteral("msg %1 %2 %3").arg(message).arg(wParam).arg(lParam));
    return 0;
}

void RecordingView::BrowserCreated(CefRefPtr<CefBrowser> browser) {
    MyCefView::BrowserCreated(browser);
    g_browsers.add(browser);
    say(QStringLiteral("BrowserCreated %1").arg(browser->GetIdentifier()));
}

void RecordingView::BrowserClosing(CefRefPtr<CefBrowser> browser) {
    MyCefView::BrowserClosing(browser);
    say(QStringLiteral("BrowserClosing %1").arg(browser->GetIdentifier()));
}

void RecordingView::BrowserClosed(CefRefPtr<CefBrowser> browser) {
    MyCefView::BrowserClosed(browser);
    g_browsers.remove(browser->GetIdentifier());
    say(QStringLiteral("BrowserClosed %1").arg(browser->GetIdentifier()));
}

void RecordingView::FullscreenChanged(bool fullscreen) {
    MyCefView::FullscreenChanged(fullscreen);
    say("FullscreenChanged " + flag(fullscreen));
}
