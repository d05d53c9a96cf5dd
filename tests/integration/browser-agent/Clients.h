/*
 * Declares two CEF clients for the browser agent that print each callback they override and pass
 * it on. RecordingClient is its own CefClient, deriving from seven handler interfaces and taking
 * their base behaviour; RecordingLoginClient derives from CBrowserHandler and overrides a subset
 * of the same callbacks. Both print through the report helpers in Clients.cpp and keep g_browsers
 * current from their created and close callbacks.
 */
#pragma once

#include "CBrowserHandler.h"
#include "CefHandlers.h"

// Clients that print every callback as one line ("<Callback> <browser id> <details...>", any
// address last) and give the answer of the client they stand for.

// Every handler, each with the engine's default answer; `acceptCertificates` lets a page with
// a certificate that does not check out load all the same.
class RecordingClient : public CefClient,
                        public CefContextMenuHandler,
                        public CefDisplayHandler,
                        public CefDownloadHandler,
                        public CefKeyboardHandler,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefRequestHandler {
public:
    // The certificate choice is fixed at construction; the field is const.
    explicit RecordingClient(bool acceptCertificates) : m_acceptCertificates(acceptCertificates) {}

    // CefClient methods:
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    // Every getter returns this, so one object answers for each handler kind and keeps one
    // reference count.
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
    // Creation and close keep g_browsers in step; DoClose only prints and passes on the base's
    // answer.
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler methods:
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    // Printed with error code, text and failed address.
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler methods:
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
    // Consults m_acceptCertificates: accepting continues the request itself, otherwise the base
    // decides.
    bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                            const CefString& request_url, CefRefPtr<CefCallback> callback) override;

    // CefDisplayHandler methods:
    void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;

    // CefKeyboardHandler methods:
    bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                       bool* is_keyboard_shortcut) override;

    // CefDownloadHandler methods:
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, const CefString& suggested_name) override;

private:
    // Read on each certificate error and printed as the answer whether or not the base is asked.
    const bool m_acceptCertificates;
    // CEF's reference-counting macro, giving the AddRef and Release that the getters' CefRefPtr to
    // this relies on.
    IMPLEMENT_REFCOUNTING(RecordingClient);
};

// The login page's client, each answer its own.
class RecordingLoginClient : public CBrowserHandler {
public:
    // CefLifeSpanHandler methods:
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                       const CefString& target_frame_name, cef_window_open_disposition_t target_disposition,
                       bool user_gesture) override;
    // Each override calls the matching CBrowserHandler method and prints around it; there is no
    // fullscreen or pre-key override, so this class prints neither.
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler methods:
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
    // Load end and error are printed before CBrowserHandler sees them.
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_errorcode_t errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;

    // CefRequestHandler methods:
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) override;
    // No acceptance setting here; the answer printed is CBrowserHandler's own.
    bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                            const CefString& request_url, CefRefPtr<CefCallback> callback) override;

    // CefContextMenuHandler methods:
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;

    // CefDownloadHandler methods:
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, const CefString& suggested_name) override;
};
