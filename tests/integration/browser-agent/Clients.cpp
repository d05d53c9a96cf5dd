/*
 * Prints each callback of the two recording clients as one line through report, and keeps
 * g_browsers in step with browsers being created and closed. Every method hands the call to the
 * base class it records and returns that base's answer unchanged, except RecordingClient's
 * certificate handling, which may continue the load itself. Callbacks that answer are printed
 * after the base is asked, so the line shows its answer; the login client prints load end, load
 * error and download before passing them on.
 */
#include "Clients.h"

#include "Browsers.h"
#include "Output.h"

namespace {

// A null browser prints as "-", so the line keeps its field count.
QString idOf(const CefRefPtr<CefBrowser>& browser) {
    return browser ? QString::number(browser->GetIdentifier()) : QStringLiteral("-");
}

QString frameOf(const CefRefPtr<CefFrame>& frame) {
    // Only whether the frame is the main one is printed; a null frame gives "main=-".
    return frame ? QStringLiteral("main=") + flag(frame->IsMain()) : QStringLiteral("main=-");
}

// "<Callback> <id> <words...>"
void report(const char* callback, const CefRefPtr<CefBrowser>& browser, const QStringList& words = {}) {
    // Callback name and browser id first, then the details, all joined by single spaces; a detail
    // that holds spaces spreads over several words.
    say((QStringList{QString::fromLatin1(callback), idOf(browser)} + words).join(' '));
}

QString answer(bool value) {
    // Marks the handler's return value, such as whether a navigation or popup is cancelled.
    return QStringLiteral("answer=") + flag(value);
}

void reportBrowse(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame,
                  const CefRefPtr<CefRequest>& request, bool gesture, bool redirect, bool cancelled) {
    // Address last, after the flags: "OnBeforeBrowse <id> main=… gesture=… redirect=… answer=…
    // <url>".
    report("OnBeforeBrowse", browser,
           {frameOf(frame), "gesture=" + flag(gesture), "redirect=" + flag(redirect), answer(cancelled),
            request->GetURL()});
}

void reportPopup(const CefRefPtr<CefBrowser>& browser, cef_window_open_disposition_t disposition,
                 bool gesture, bool cancelled, const CefString& url) {
    report("OnBeforePopup", browser,
           {QStringLiteral("disposition=%1").arg(disposition), "gesture=" + flag(gesture), answer(cancelled),
            url});
}

void reportCreated(const CefRefPtr<CefBrowser>& browser) {
    // Printed before adding, so any "noview" line from Browsers::add follows this one.
    report("OnAfterCreated", browser, {"popup=" + flag(browser->IsPopup())});
    g_browsers.add(browser);
}

void reportClosed(const CefRefPtr<CefBrowser>& browser) {
    // Printed while the browser is still registered; after removal, find no longer returns it.
    report("OnBeforeClose", browser);
    g_browsers.remove(browser->GetIdentifier());
}

void reportLoadEnd(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame, int status) {
    // Unlike frameOf, this reads the frame's URL, so it needs a frame.
    report("OnLoadEnd", browser, {frameOf(frame), QString::number(status), frame->GetURL()});
}

void reportLoadError(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefFrame>& frame, int code,
                     const CefString& text, const CefString& url) {
    report("OnLoadError", browser, {frameOf(frame), QString::number(code), text, url});
}

void reportContextMenu(const CefRefPtr<CefBrowser>& browser, const CefRefPtr<CefContextMenuParams>& params,
                       const CefRefPtr<CefMenuModel>& model) {
    report("OnBeforeContextMenu", browser,
           {QStringLiteral("flags=%1").arg(params->GetTypeFlags()),
            QStringLiteral("items=%1").arg(model->GetCount())});
}

}  // namespace

bool RecordingClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    const CefString& target_url, const CefString& target_frame_name,
                                    cef_window_open_disposition_t target_disposition, bool user_gesture) {
    // The base's answer is the popup decision, where true cancels the popup; it is printed and
    // returned as is.
    const bool cancelled = CefLifeSpanHandler::OnBeforePopup(browser, frame, target_url, target_frame_name,
                                                             target_disposition, user_gesture);
    reportPopup(browser, target_disposition, user_gesture, cancelled, target_url);
    return cancelled;
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    // No base call; this only prints and registers the browser so its page is watched.
    reportCreated(browser);
}

bool RecordingClient::DoClose(CefRefPtr<CefBrowser> browser) {
    // Asked first, so the printed answer is the decision actually returned.
    const bool handled = CefLifeSpanHandler::DoClose(browser);
    report("DoClose", browser, {answer(handled)});
    return handled;
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    reportClosed(browser);
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                int httpStatusCode) {
    reportLoadEnd(browser, frame, httpStatusCode);
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  cef_errorcode_t errorCode, const CefString& errorText,
                                  const CefString& failedUrl) {
    reportLoadError(browser, frame, errorCode, errorText, failedUrl);
}

bool RecordingClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) {
    const bool cancelled =
        CefRequestHandler::OnBeforeBrowse(browser, frame, request, user_gesture, is_redirect);
    reportBrowse(browser, frame, request, user_gesture, is_redirect, cancelled);
    return cancelled;
}

bool RecordingClient::OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                         const CefString& request_url, CefRefPtr<CefCallback> callback) {
    // Prints the client's own setting as the answer, before the base is asked or the callback
    // continued.
    report("OnCertificateError", browser,
           {QString::number(cert_error), answer(m_acceptCertificates), request_url});
    if (!m_acceptCertificates) {
        // Without acceptance the base decides, and its return is passed on but not printed.
        return CefRequestHandler::OnCertificateError(browser, cert_error, request_url, callback);
    }
    // Continuing the callback lets the load go on despite the certificate; returning true tells
    // the engine the callback is being dealt with.
    callback->Continue();
    return true;
}

void RecordingClient::OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) {
    report("OnFullscreenModeChange", browser, {flag(fullscreen)});
}

void RecordingClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefContextMenuParams> params,
                                          CefRefPtr<CefMenuModel> model) {
    // Base first, so the printed item count reflects any changes it made to the menu.
    CefContextMenuHandler::OnBeforeContextMenu(browser, frame, params, model);
    reportContextMenu(browser, params, model);
}

bool RecordingClient::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                                    CefEventHandle os_event, bool* is_keyboard_shortcut) {
    const bool taken = CefKeyboardHandler::OnPreKeyEvent(browser, event, os_event, is_keyboard_shortcut);
    // Event type and Windows key code are printed as numbers, with the base's answer on whether it
    // took the key.
    report("OnPreKeyEvent", browser,
           {QStringLiteral("type=%1").arg(event.type), QStringLiteral("vk=%1").arg(event.windows_key_code),
            answer(taken)});
    return taken;
}

void RecordingClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, const CefString& suggested_name) {
    // No base call; the line is all this client does with a download.
    report("OnBeforeDownload", browser, {suggested_name});
}

bool RecordingLoginClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                         const CefString& target_url, const CefString& target_frame_name,
                                         cef_window_open_disposition_t target_disposition,
                                         bool user_gesture) {
    // The login handler's popup decision, printed and returned unchanged.
    const bool cancelled = CBrowserHandler::OnBeforePopup(browser, frame, target_url, target_frame_name,
                                                          target_disposition, user_gesture);
    reportPopup(browser, target_disposition, user_gesture, cancelled, target_url);
    return cancelled;
}

void RecordingLoginClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    // Base first, then printed and registered, so CBrowserHandler has handled creation before
    // g_browsers hooks the page.
    CBrowserHandler::OnAfterCreated(browser);
    reportCreated(browser);
}

bool RecordingLoginClient::DoClose(CefRefPtr<CefBrowser> browser) {
    const bool handled = CBrowserHandler::DoClose(browser);
    report("DoClose", browser, {answer(handled)});
    return handled;
}

void RecordingLoginClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
    // CBrowserHandler sees the close first; the line and the removal from g_browsers come after.
    CBrowserHandler::OnBeforeClose(browser);
    reportClosed(browser);
}

void RecordingLoginClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     int httpStatusCode) {
    // Printed before the base acts, so this line precedes anything the login handler does on load
    // end.
    reportLoadEnd(browser, frame, httpStatusCode);
    CBrowserHandler::OnLoadEnd(browser, frame, httpStatusCode);
}

void RecordingLoginClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       cef_errorcode_t errorCode, const CefString& errorText,
                                       const CefString& failedUrl) {
    // Same order as load end: line first, then the login handler.
    reportLoadError(browser, frame, errorCode, errorText, failedUrl);
    CBrowserHandler::OnLoadError(browser, frame, errorCode, errorText, failedUrl);
}

bool RecordingLoginClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefRequest> request, bool user_gesture,
                                          bool is_redirect) {
    const bool cancelled =
        CBrowserHandler::OnBeforeBrowse(browser, frame, request, user_gesture, is_redirect);
    reportBrowse(browser, frame, request, user_gesture, is_redirect, cancelled);
    return cancelled;
}

bool RecordingLoginClient::OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                              const CefString& request_url, CefRefPtr<CefCallback> callback) {
    // No acceptance setting here; the printed answer is the login handler's own return.
    const bool deciding = CBrowserHandler::OnCertificateError(browser, cert_error, request_url, callback);
    report("OnCertificateError", browser, {QString::number(cert_error), answer(deciding), request_url});
    return deciding;
}

void RecordingLoginClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               CefRefPtr<CefContextMenuParams> params,
                                               CefRefPtr<CefMenuModel> model) {
    // Base first, so the printed menu reflects the login handler's changes.
    CBrowserHandler::OnBeforeContextMenu(browser, frame, params, model);
    reportContextMenu(browser, params, model);
}

void RecordingLoginClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, const CefString& suggested_name) {
    report("OnBeforeDownload", browser, {suggested_name});
    // Printed first, then passed on to the login handler.
    CBrowserHandler::OnBeforeDownload(browser, suggested_name);
}
