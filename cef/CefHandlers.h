#pragma once

#include "CefBrowser.h"

// The handler interfaces a client hands out, each answer CEF's default. Every callback runs on
// the engine's UI thread (TID_UI), which is the application's GUI thread.

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
public:
    // True cancels the pop-up; false lets the engine open it as a top-level window with the
    // opener's client.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                               const CefString& target_url, const CefString& target_frame_name,
                               cef_window_open_disposition_t target_disposition, bool user_gesture);
    virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser);
    // False lets a pop-up window close with its browser; a child browser ignores the page's
    // own window.close() either way.
    virtual bool DoClose(CefRefPtr<CefBrowser> browser);
    virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser);
};

class CefLoadHandler : public virtual CefBaseRefCounted {
public:
    // Main frame only; the HTTP status (0 for addresses without one), also for 4xx and 5xx.
    virtual void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode);
    // `errorText` is the short name ("ERR_CONNECTION_REFUSED"); a load that was stopped,
    // replaced or cut short by the end of its render process reports ERR_ABORTED.
    virtual void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             cef_errorcode_t errorCode, const CefString& errorText,
                             const CefString& failedUrl);
};

class CefRequestHandler : public virtual CefBaseRefCounted {
public:
    // Every navigation of every frame, script and redirects included; true cancels it.
    // Addresses of schemes other than the web's are never handed to the desktop.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect);
    // True to decide through `callback`; false refuses the certificate and fails the load.
    virtual bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                    const CefString& request_url, CefRefPtr<CefCallback> callback);
    // The render process of the browser's page ended other than by an ordinary exit: the page
    // shows nothing until it is loaded again, which starts a new render process. The browser
    // stays open.
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, cef_termination_status_t status);
};

class CefDisplayHandler : public virtual CefBaseRefCounted {
public:
    // The page went into or out of fullscreen; the engine does not resize any window for it.
    virtual void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen);
    // The main frame's address or the page's title changed.
    virtual void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 const CefString& url);
    virtual void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title);
};

class CefContextMenuHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model);
};

class CefKeyboardHandler : public virtual CefBaseRefCounted {
public:
    // Before the page sees the key; true takes it away from the page.
    virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                               CefEventHandle os_event, bool* is_keyboard_shortcut);
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
public:
    // A download the page started; the launcher never lets one run, so it is cancelled after
    // this call whatever the handler does.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, const CefString& suggested_name);
};

// What a browser's owner supplies; a handler getter returning nullptr means the defaults.
class CefClient : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
    virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
};
