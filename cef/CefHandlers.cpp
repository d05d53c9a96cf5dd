/*
 * Default answers for each handler interface. Every hook that returns a bool returns false, so
 * pop-ups open, closes go ahead, navigations proceed, certificate errors fail the load and keys
 * reach the page. The notifications do nothing.
 */
#include "CefHandlers.h"

bool CefLifeSpanHandler::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       const CefString&, cef_window_open_disposition_t, bool) {
    return false;
}
void CefLifeSpanHandler::OnAfterCreated(CefRefPtr<CefBrowser>) {}
bool CefLifeSpanHandler::DoClose(CefRefPtr<CefBrowser>) {
    return false;
}
void CefLifeSpanHandler::OnBeforeClose(CefRefPtr<CefBrowser>) {}

void CefLoadHandler::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) {}
void CefLoadHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_errorcode_t,
                                 const CefString&, const CefString&) {}

// Lets every navigation through; CefPage still refuses any address outside the web schemes.
bool CefRequestHandler::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                                       bool, bool) {
    return false;
}
bool CefRequestHandler::OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t, const CefString&,
                                           CefRefPtr<CefCallback>) {
    // Not taking the callback means the certificate is refused, and CefPage then cancels the
    // unused callback at once.
    return false;
}
void CefRequestHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) {}

void CefDisplayHandler::OnFullscreenModeChange(CefRefPtr<CefBrowser>, bool) {}

void CefDisplayHandler::OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&) {}

void CefDisplayHandler::OnTitleChange(CefRefPtr<CefBrowser>, const CefString&) {}

void CefContextMenuHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>) {}

// Leaves `is_keyboard_shortcut` untouched; false passes the key on to the page.
bool CefKeyboardHandler::OnPreKeyEvent(CefRefPtr<CefBrowser>, const CefKeyEvent&, CefEventHandle, bool*) {
    return false;
}

void CefDownloadHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, const CefString&) {}
