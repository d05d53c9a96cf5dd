/*
 * Routes the login browser's events. Page commands found in navigations or pop-ups, and
 * external-account pop-ups, go to the host window through the three shared HandOverBuffers and a
 * posted message; every other pop-up opens in the player's browser. OnAfterCreated records the
 * browser and sets m_owner to its host's parent, and until then every hand-over is dropped. A
 * main-frame load of the external login's completion page posts UM_EXTERNAL_LOGIN_DONE, while
 * loads, closes and render-process deaths feed m_revival.
 */
#include "CBrowserHandler.h"

#include "BrowserRules.h"
#include "CefTask.h"
#include "HandOverBuffer.h"
#include "LoginInterception.h"
#include "launcher/messages/MessageTable.h"
#include "platform/shell.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginPages, "vek.loginpages", QtWarningMsg)

namespace {

// The address goes over in the buffer, which the owner frees once it has read it; a buffer
// still taken drops the address.
void handOver(HandOverBuffer& buffer, quint32 message, QWidget* owner, const QString& address) {
    // A null owner or a buffer still occupied drops the address; the message carries the buffer's
    // own address as lParam, which HandOverBufferOf matches on the receiving side.
    if (owner && buffer.TryFill(address)) {
        PostLocalMessage(HandleOf(owner), message, 0, reinterpret_cast<quint64>(&buffer));
    }
}

// F5 means nothing to a login window: the link is the way back.
const QString kLoginStopped =
    QStringLiteral("<p>登录页面意外停止运行。</p><p><a href=\"reload\">点击这里</a>重新载入。</p>");

}  // namespace

CBrowserHandler::CBrowserHandler() : m_revival(kLoginStopped) {}

void CBrowserHandler::CloseBrowser(bool force) {
    // Host calls run on the UI thread; from elsewhere the call re-posts itself there, and the
    // ref-counted handle keeps the handler alive until the task runs.
    if (!CefCurrentlyOn(TID_UI)) {
        CefPostTask(TID_UI, CefCreateClosureTask([handler = CefRefPtr<CBrowserHandler>(this), force] {
                        handler->CloseBrowser(force);
                    }));
        return;
    }
    if (m_browser) {
        m_browser->GetHost()->CloseBrowser(force);
    }
}

bool CBrowserHandler::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    const CefString& target_url, const CefString&,
                                    cef_window_open_disposition_t, bool) {
    if (!browser || !frame) {
        return true;
    }
    if (IsPageCommand(target_url)) {
        handOver(g_popupCommandBuffer, UM_PAGE_COMMAND, m_owner, target_url);
    } else if (IsExternalAuthorisation(target_url)) {
        handOver(g_externalLoginBuffer, UM_EXTERNAL_LOGIN, m_owner, target_url);
    } else {
        openInDefaultBrowser(target_url);
    }
    // Returning true cancels the engine's own pop-up window whichever branch ran, including for a
    // null browser or frame.
    return true;
}

void CBrowserHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    if (!browser) {
        return;
    }
    m_browser = browser;
    const QWidget* host = browser->GetHost()->GetWindowHandle();
    // The browser's window is a child of the host widget, so its parent is the window that
    // receives the hand-overs.
    m_owner = host ? host->parentWidget() : nullptr;
}

bool CBrowserHandler::DoClose(CefRefPtr<CefBrowser>) {
    m_isClosing = true;
    return true;
}

void CBrowserHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    m_revival.BrowserClosed(browser);
    m_browser = nullptr;
}

void CBrowserHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int) {
    // Only the main frame counts: sub-frame loads neither revive the page nor signal a finished
    // login.
    if (!frame->IsMain()) {
        return;
    }
    m_revival.PageLoaded(browser);
    const CefString address = frame->GetURL();
    qCDebug(lcLoginPages).noquote() << LoggedAddress(address) + '\r';
    if (browser && IsExternalLoginCompletion(address) && m_owner) {
        PostMessage(HandleOf(m_owner), UM_EXTERNAL_LOGIN_DONE, 0, 0);
    }
}

void CBrowserHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                                  const CefString& errorText, const CefString& failedUrl) {
    // The player sees why the login page is missing rather than an empty window.
    ShowErrorDocument(frame, errorCode, errorText, failedUrl);
}

bool CBrowserHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request, bool, bool) {
    const CefString address = request->GetURL();
    if (!IsPageCommand(address)) {
        // Returning false lets every navigation that is no page command go ahead.
        return false;
    }
    // A command navigation is cancelled even without a frame; only its hand-over is skipped.
    if (frame) {
        handOver(g_navigationCommandBuffer, UM_PAGE_COMMAND, m_owner, address);
    }
    return true;
}

bool CBrowserHandler::OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t, const CefString&,
                                         CefRefPtr<CefCallback>) {
    // The player types a password into these pages: a certificate that does not check out
    // fails the load like any other error.
    return false;
}

void CBrowserHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                                cef_termination_status_t status) {
    m_revival.RenderProcessEnded(browser, status);
}

void CBrowserHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefContextMenuParams> params,
                                          CefRefPtr<CefMenuModel> model) {
    EmptyPageContextMenu(params, model);
}
