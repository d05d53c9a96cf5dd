#pragma once

#include "CefHandlers.h"
#include "RendererRevival.h"

// The client of a game page's browser: it tells its delegate (the page's view) of every
// browser made with it, pop-ups included, keeps the game page's title and address, shows a document in place
// of a page that failed to load, brings back a page whose render process ended, reloads without the
// cache on F5, and opens no context menu.
class ClientHandler : public CefClient,
                      public CefDisplayHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRequestHandler,
                      public CefContextMenuHandler,
                      public CefKeyboardHandler {
public:
    // Hears of the client's browsers on the UI thread. The delegate must outlive the handler
    // or DetachDelegate() must be called.
    class Delegate {
    public:
        virtual void BrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
        virtual void BrowserClosing(CefRefPtr<CefBrowser> browser) = 0;
        virtual void BrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
        virtual void FullscreenChanged(bool fullscreen) = 0;
        virtual ~Delegate() = default;
    };

    explicit ClientHandler(Delegate* delegate);
    void DetachDelegate() { m_delegate = nullptr; }

    // CefClient methods:
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    // CefDisplayHandler methods:
    void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
    // Both keep g_currentPage up to date with the game page.
    void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         const CefString& url) override;
    void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;

    // CefLifeSpanHandler methods:
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler methods:
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler methods:
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;

    // CefKeyboardHandler methods:
    bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                       bool* is_keyboard_shortcut) override;

private:
    Delegate* m_delegate;
    RendererRevival m_revival;
    IMPLEMENT_REFCOUNTING(ClientHandler);
};
