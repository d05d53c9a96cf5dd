#include "ClientHandler.h"

#include "BrowserRules.h"
#include "CurrentPage.h"
#include "platform/keys.h"

#include <QIcon>
#include <QWidget>

void ClientHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool fullscreen) {
    if (m_delegate) {
        m_delegate->FullscreenChanged(fullscreen);
    }
}

CurrentPage g_currentPage;

void ClientHandler::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                    const CefString& url) {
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
    return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    if (m_delegate) {
        m_delegate->BrowserClosed(browser);
    }
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                                const CefString& errorText, const CefString& failedUrl) {
    ShowErrorDocument(frame, errorCode, errorText, failedUrl);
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
    return false;
}
