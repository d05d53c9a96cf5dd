/*
 * Bridges one QWebEnginePage to a CEF-style client. Connected signals and the overridden
 * navigation hook look up the client's matching handler when each event arrives, then call it with
 * the browser and, where needed, a frame from BrowserImpl. A missing handler is skipped, which
 * leaves the default outcome; navigation stays held to web schemes either way.
 */
#include "CefPage.h"

#include "BrowserImpl.h"
#include "CefUrl.h"
#include "PageDialogs.h"

#include <QWebEngineCertificateError>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

namespace {

// Answers a certificate question the page's load is waiting for.
class CertificateCallback : public CefCallback {
public:
    // Holds the error the load is waiting on; onCertificateError defers it before building this
    // callback, so an answer can come later.
    explicit CertificateCallback(const QWebEngineCertificateError& error) : m_error(error) {}
    // An answer never given is a refusal, so the load does not wait forever.
    ~CertificateCallback() override { decide(false); }
    void Continue() override { decide(true); }
    void Cancel() override { decide(false); }

private:
    // Answers at most once: the first of Continue, Cancel or the destructor decides, and later
    // calls do nothing. So a handler that continues and then drops its reference does not also
    // reject.
    void decide(bool accept) {
        if (m_decided) {
            return;
        }
        m_decided = true;
        if (accept) {
            m_error.acceptCertificate();
        } else {
            m_error.rejectCertificate();
        }
    }

    QWebEngineCertificateError m_error;
    bool m_decided = false;
    IMPLEMENT_REFCOUNTING(CertificateCallback);
};

// The engine's error names come as "net::ERR_…"; clients know them without the prefix.
QString shortErrorName(const QString& name) {
    // For example "net::ERR_CONNECTION_REFUSED" becomes "ERR_CONNECTION_REFUSED"; a name without
    // the prefix passes unchanged.
    return name.startsWith(QLatin1String("net::")) ? name.mid(5) : name;
}

}  // namespace

CefPage::CefPage(QWebEngineProfile* profile, BrowserImpl* browser, QObject* parent)
    : QWebEnginePage(profile, parent), m_browser(browser) {
    connect(this, &QWebEnginePage::loadingChanged, this, &CefPage::onLoadingChanged);
    connect(this, &QWebEnginePage::certificateError, this, &CefPage::onCertificateError);
    connect(this, &QWebEnginePage::fullScreenRequested, this, &CefPage::onFullScreenRequested);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status) { onRenderProcessTerminated(status); });
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        // The page's address is its main frame's, so the browser's main frame is passed with it.
        if (const CefRefPtr<CefDisplayHandler> handler = m_browser->client()->GetDisplayHandler()) {
            handler->OnAddressChange(m_browser.get(), m_browser->GetMainFrame(), ToCefString(url));
        }
    });
    connect(this, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (const CefRefPtr<CefDisplayHandler> handler = m_browser->client()->GetDisplayHandler()) {
            handler->OnTitleChange(m_browser.get(), title);
        }
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] { m_browser->OnCloseRequested(); });
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { m_browser->OnNewWindowRequested(request); });
}

CefPage::~CefPage() = default;

// A true from OnBeforeBrowse refuses the navigation whatever its scheme; otherwise only web-scheme
// addresses are accepted. Only a clicked link counts as a user gesture and only
// NavigationTypeRedirect as a redirect, so a script navigation reports neither.
bool CefPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (const CefRefPtr<CefRequestHandler> handler = m_browser->client()->GetRequestHandler()) {
        class Request : public CefRequest {
        public:
            explicit Request(CefString url) : m_url(std::move(url)) {}
            CefString GetURL() const override { return m_url; }

        private:
            CefString m_url;
            IMPLEMENT_REFCOUNTING(Request);
        };
        const CefRefPtr<CefRequest> request = new Request(ToCefString(url));
        if (handler->OnBeforeBrowse(m_browser.get(), m_browser->FrameAt(isMainFrame, url), request,
                                    type == NavigationTypeLinkClicked, type == NavigationTypeRedirect)) {
            return false;
        }
    }
    // Accepting another scheme would hand the address to the desktop's opener.
    return IsWebScheme(url.scheme());
}

// Reports main-frame loads only: a started load or any other status falls to the default case and
// reports nothing. A 404 answer reported as failed in the HTTP domain becomes OnLoadEnd with 404.
void CefPage::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    const CefRefPtr<CefLoadHandler> handler = m_browser->client()->GetLoadHandler();
    if (!handler) {
        return;
    }
    const CefRefPtr<CefFrame> frame = m_browser->FrameAt(true, info.url());
    const bool httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            handler->OnLoadEnd(m_browser.get(), frame, httpStatus ? info.errorCode() : 0);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // An answer with an error status is still a page that loaded.
            if (httpStatus) {
                handler->OnLoadEnd(m_browser.get(), frame, info.errorCode());
            } else if (info.errorCode() == ERR_NONE) {
                // Cut short with no error of its own: its render process ended under it.
                handler->OnLoadError(m_browser.get(), frame, ERR_ABORTED, QStringLiteral("ERR_ABORTED"),
                                     ToCefString(info.url()));
            } else {
                // Any other failure passes the engine's number through as a cef_errorcode_t, so
                // codes missing from the enum still arrive as numbers.
                handler->OnLoadError(m_browser.get(), frame, static_cast<cef_errorcode_t>(info.errorCode()),
                                     shortErrorName(info.errorString()), ToCefString(info.url()));
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // A stopped load is reported as an aborted error rather than as a finished page.
            handler->OnLoadError(m_browser.get(), frame, ERR_ABORTED, QStringLiteral("ERR_ABORTED"),
                                 ToCefString(info.url()));
            break;
        default:
            break;
    }
}

// Each JavaScript dialog is shown by the page dialog helpers over the browser's view; confirm and
// prompt hand the helper's answer back to the page.
void CefPage::javaScriptAlert(const QUrl&, const QString& message) {
    ShowPageAlert(m_browser->view(), message);
}

bool CefPage::javaScriptConfirm(const QUrl&, const QString& message) {
    return AskPageConfirm(m_browser->view(), message);
}

bool CefPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue,
                               QString* result) {
    return AskPagePrompt(m_browser->view(), message, defaultValue, result);
}

// Refused at once without a request handler or when the error cannot be overridden. Otherwise a
// false from the handler cancels straight away, and a true leaves the load waiting until the
// handler answers or drops the last reference to the callback.
void CefPage::onCertificateError(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError pending = error;
    const CefRefPtr<CefRequestHandler> handler = m_browser->client()->GetRequestHandler();
    if (!handler || !pending.isOverridable()) {
        pending.rejectCertificate();
        return;
    }
    // Held open so the handler may answer later through the callback.
    pending.defer();
    const CefRefPtr<CefCallback> callback = new CertificateCallback(pending);
    if (!handler->OnCertificateError(m_browser.get(), static_cast<cef_errorcode_t>(pending.type()),
                                     ToCefString(pending.url()), callback)) {
        callback->Cancel();
    }
}

void CefPage::onFullScreenRequested(QWebEngineFullScreenRequest request) {
    // Every request is accepted, and m_fullScreen follows it so isFullScreen matches the page.
    request.accept();
    m_fullScreen = request.toggleOn();
    if (const CefRefPtr<CefDisplayHandler> handler = m_browser->client()->GetDisplayHandler()) {
        handler->OnFullscreenModeChange(m_browser.get(), request.toggleOn());
    }
}

// A normal exit reports nothing; abnormal, crashed and killed map to TS_ABNORMAL_TERMINATION,
// TS_PROCESS_CRASHED and TS_PROCESS_WAS_KILLED.
void CefPage::onRenderProcessTerminated(RenderProcessTerminationStatus status) {
    cef_termination_status_t reported = TS_ABNORMAL_TERMINATION;
    switch (status) {
        case NormalTerminationStatus:
            // An ordinary exit is no failure for the client to recover from.
            return;
        case AbnormalTerminationStatus:
            break;
        case CrashedTerminationStatus:
            reported = TS_PROCESS_CRASHED;
            break;
        case KilledTerminationStatus:
            reported = TS_PROCESS_WAS_KILLED;
            break;
    }
    if (const CefRefPtr<CefRequestHandler> handler = m_browser->client()->GetRequestHandler()) {
        handler->OnRenderProcessTerminated(m_browser.get(), reported);
    }
}
