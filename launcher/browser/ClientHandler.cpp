/*
 * Forwards a game page browser's life events and fullscreen changes to its Delegate, skipping them
 * once it is detached, and keeps the main browser's address and title in g_currentPage for the
 * favourites dialog. Load errors and context menus follow the shared BrowserRules, loads, closes
 * and render-process deaths are handed to m_revival, and F5 reloads bypassing the cache.
 */
#include "ClientHandler.h"

#include "BrowserRules.h"
#include "CurrentPage.h"
#include "platform/keys.h"

#include <QIcon>
#include <QWidget>

namespace {

// The game's menu (system and tray) and F5 reload it too.
const QString kGameStopped = QStringLiteral(
    "<p>游戏页面意外停止运行。</p>"
    "<p>按 F5、选择菜单中的“刷新 (F5)”或<a href=\"reload\">点击这里</a>重新载入。</p>");

}  // namespace

ClientHandler::ClientHandler(Delegate* delegate) : m_delegate(delegate), m_revival(kGameStopped) {}

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool fullscreen) {
    if (m_delegate) {
        m_delegate->FullscreenChanged(fullscreen);
    }
}

CurrentPage g_currentPage;

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                    const CefString& url) {
    // Pop-ups share this handler; only the browser that is no pop-up updates the current page.
    if (!browser->IsPopup()) {
        g_currentPage.address = url;
    }
}

void ClientHandler::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
    if (!browser->IsPopup()) {
        g_currentPage.name = title;
    }
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    if (m_delegate) {
        m_delegate->BrowserCreated(browser);
    }
    // A pop-up of the game is a window of its own, and carries the launcher's icon.
    if (QWidget* window = browser->GetHost()->GetWindowHandle()) {
        window->setWindowIcon(QIcon(QStringLiteral(":/skin/128.png")));
    }
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser> browser) {
    if (m_delegate) {
        m_delegate->BrowserClosing(browser);
    }
    // Returning false lets the engine go on with its default close once the delegate has heard of
    // it.
    return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    m_revival.BrowserClosed(browser);
    if (m_delegate) {
        m_delegate->BrowserClosed(browser);
    }
}

void ClientHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, int) {
    // Every load end counts here, sub-frames included, unlike the login client's main-frame check.
    m_revival.PageLoaded(browser);
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                                const CefString& errorText, const CefString& failedUrl) {
    ShowErrorDocument(frame, errorCode, errorText, failedUrl);
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                              cef_termination_status_t status) {
    m_revival.RenderProcessEnded(browser, status);
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams> params,
                                        CefRefPtr<CefMenuModel> model) {
    EmptyPageContextMenu(params, model);
}

bool ClientHandler::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle,
                                  bool*) {
    if (event.type == KEYEVENT_RAWKEYDOWN && event.windows_key_code == VK_F5) {
        browser->ReloadIgnoreCache();
    }
    // Returning false still passes the key on to the page, F5 included.
    return false;
}
