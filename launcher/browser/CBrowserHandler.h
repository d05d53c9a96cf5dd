#pragma once

#include "CefHandlers.h"
#include "RendererRevival.h"

#include <QPointer>
#include <QWidget>

// The client of the login browser and of the external-account login pop-up: page commands and
// external-account logins go to the window that hosts the browser, every other pop-up to the
// player's own browser; a page whose render process ended is brought back; no context menu,
// download or pop-up window of the engine's own.
class CBrowserHandler : public CefClient,
                        public CefDisplayHandler,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefContextMenuHandler,
                        public CefRequestHandler,
                        public CefKeyboardHandler,
                        public CefDownloadHandler {
public:
    CBrowserHandler();

    // Asks the browser to close; from any thread, since the request is carried over to the UI
    // thread. Before the browser exists nothing is closed.
    void CloseBrowser(bool force);

    // CefClient methods:
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    // CefLifeSpanHandler methods:
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                       const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                       bool user_gesture) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler methods:
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler methods:
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
    bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                            const CefString& request_url, CefRefPtr<CefCallback> callback) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) override;

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;

    CefRefPtr<CefBrowser> m_browser;
    // The window hosting the browser: every hand-over is posted to it.
    QPointer<QWidget> m_owner;
    bool m_isClosing = false;

private:
    RendererRevival m_revival;
    IMPLEMENT_REFCOUNTING(CBrowserHandler);
};
