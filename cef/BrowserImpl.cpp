/*
 * Implements a browser API in the CEF style on top of Qt WebEngine. Each browser pairs a CefView
 * with a CefPage from the process profile and sits in a process-wide list while it is open. Create
 * builds that pair; CreateBrowser and OnNewWindowRequested then show it, load it and post
 * OnAfterCreated as a UI task. Closing takes one of two paths: a RequestClose to the page that
 * comes back through OnCloseRequested, or a forced close through DoClose and destroy. Both paths
 * end in closed(), which takes the browser off the list and calls OnBeforeClose once.
 */
#include "BrowserImpl.h"

#include "CefPage.h"
#include "CefTask.h"
#include "CefUrl.h"
#include "CefView.h"
#include "ProcessProfile.h"

#include <QCoreApplication>
#include <QWebEngineNewWindowRequest>

#include <atomic>

namespace {

// Every open browser of the process; a browser leaves when it has closed.
QList<CefRefPtr<BrowserImpl>>& openBrowsers() {
    // The list's references keep each open browser alive even when its host lets go of its own.
    // Taking a browser off the list can therefore drop its last reference.
    static QList<CefRefPtr<BrowserImpl>> browsers;
    return browsers;
}

// Pre-increment on an atomic counter, so identifiers start at 1 and calls from different threads
// never get the same value.
int nextIdentifier() {
    static std::atomic<int> identifier{0};
    return ++identifier;
}

// Each frame holds the address it was created with, so GetURL does not follow later navigation.
// LoadURL does nothing for a frame that is not the main one.
class FrameImpl : public CefFrame {
public:
    FrameImpl(CefRefPtr<BrowserImpl> browser, bool isMain, CefString url)
        : m_browser(std::move(browser)), m_isMain(isMain), m_url(std::move(url)) {}
    bool IsMain() const override { return m_isMain; }
    CefString GetURL() const override { return m_url; }
    CefRefPtr<CefBrowser> GetBrowser() const override { return m_browser.get(); }
    void LoadURL(const CefString& url) override {
        if (m_isMain) {
            m_browser->Load(QUrl(url));
        }
    }

private:
    CefRefPtr<BrowserImpl> m_browser;
    bool m_isMain;
    CefString m_url;
    IMPLEMENT_REFCOUNTING(FrameImpl);
};

// Any destination not listed here falls through to CEF_WOD_UNKNOWN.
cef_window_open_disposition_t dispositionOf(QWebEngineNewWindowRequest::DestinationType destination) {
    switch (destination) {
        case QWebEngineNewWindowRequest::InNewTab:
            return CEF_WOD_NEW_FOREGROUND_TAB;
        case QWebEngineNewWindowRequest::InNewBackgroundTab:
            return CEF_WOD_NEW_BACKGROUND_TAB;
        case QWebEngineNewWindowRequest::InNewDialog:
            return CEF_WOD_NEW_POPUP;
        case QWebEngineNewWindowRequest::InNewWindow:
            return CEF_WOD_NEW_WINDOW;
    }
    return CEF_WOD_UNKNOWN;
}

// Used when a pop-up request gives no positive width or height.
constexpr QSize kDefaultPopupSize(800, 600);

}  // namespace

BrowserImpl::BrowserImpl(CefRefPtr<CefClient> client, bool popup)
    : m_client(std::move(client)), m_popup(popup), m_identifier(nextIdentifier()) {}

// Returns null, having created nothing, when there is no process profile or no client.
CefRefPtr<BrowserImpl> BrowserImpl::Create(CefRefPtr<CefClient> client, QWidget* parent, const QRect& bounds,
                                           bool popup) {
    QWebEngineProfile* profile = ProcessProfile();
    if (!profile || !client) {
        return nullptr;
    }
    CefRefPtr<BrowserImpl> browser = new BrowserImpl(std::move(client), popup);
    auto* view = new CefView(parent);
    browser->m_view = view;
    browser->m_page = new CefPage(profile, browser.get(), view);
    view->setPage(browser->m_page);
    // With empty bounds the view keeps its default geometry.
    if (!bounds.isEmpty()) {
        view->setGeometry(bounds);
    }
    // A host that destroys its window takes the browser with it.
    QObject::connect(view, &QObject::destroyed, view, [raw = browser.get()] { raw->closed(); });
    openBrowsers().append(browser);
    return browser;
}

// Returns the first match in opening order. A non-widget object fails the cast and matches
// nothing, and so does a browser whose view has already been deleted.
CefRefPtr<BrowserImpl> BrowserImpl::Containing(const QObject* object) {
    for (const CefRefPtr<BrowserImpl>& browser : openBrowsers()) {
        const QWebEngineView* view = browser->m_view;
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (view && widget && (widget == view || view->isAncestorOf(widget))) {
            return browser;
        }
    }
    return nullptr;
}

// A null page never matches, even against a browser whose page pointer has been cleared.
CefRefPtr<BrowserImpl> BrowserImpl::OfPage(const QObject* page) {
    for (const CefRefPtr<BrowserImpl>& browser : openBrowsers()) {
        if (page && browser->m_page == page) {
            return browser;
        }
    }
    return nullptr;
}

// Returns a copy, so callers can walk it while browsers close and leave the live list.
QList<CefRefPtr<BrowserImpl>> BrowserImpl::Open() {
    return openBrowsers();
}

// Builds a new frame on every call. When the page is gone the frame gets an empty address.
CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
    return FrameAt(true, m_page ? m_page->url() : QUrl());
}

CefRefPtr<CefFrame> BrowserImpl::FrameAt(bool isMain, const QUrl& url) {
    return new FrameImpl(this, isMain, ToCefString(url));
}

void BrowserImpl::Reload() {
    reload(QWebEnginePage::Reload);
}

void BrowserImpl::ReloadIgnoreCache() {
    reload(QWebEnginePage::ReloadAndBypassCache);
}

void BrowserImpl::reload(QWebEnginePage::WebAction action) {
    if (!m_page) {
        return;
    }
    // A page whose render process ended before its first address was shown has no entry to
    // reload, and would stay empty: it loads what it was asked for instead.
    if (m_page->url().isEmpty() && !m_page->requestedUrl().isEmpty()) {
        m_page->load(m_page->requestedUrl());
        return;
    }
    m_page->triggerAction(action);
}

void BrowserImpl::Load(const QUrl& url) {
    if (m_page) {
        m_page->load(url);
    }
}

void BrowserImpl::SetAudioMuted(bool mute) {
    if (m_page) {
        m_page->setAudioMuted(mute);
    }
}

bool BrowserImpl::IsAudioMuted() {
    return m_page && m_page->isAudioMuted();
}

// The resize flag is ignored. Nothing happens unless the page is full screen.
void BrowserImpl::ExitFullscreen(bool) {
    if (m_page && m_page->isFullScreen()) {
        m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    }
}

// Returns null once the view has been deleted, because m_view is a QPointer.
CefWindowHandle BrowserImpl::GetWindowHandle() {
    return m_view;
}

// The task holds a reference, so the browser lives until the task runs. A browser closed before
// then skips OnAfterCreated, so the client never sees OnAfterCreated after OnBeforeClose.
void BrowserImpl::PostAfterCreated() {
    CefPostTask(
        TID_UI, CefCreateClosureTask([browser = CefRefPtr<BrowserImpl>(this)] {
            if (browser->m_closed) {
                return;
            }
            if (const CefRefPtr<CefLifeSpanHandler> handler = browser->m_client->GetLifeSpanHandler()) {
                handler->OnAfterCreated(browser.get());
            }
        }));
}

// Does nothing once the browser is closed. A forced close ignores DoClose's answer and always
// destroys the browser.
void BrowserImpl::CloseBrowser(bool forceClose) {
    if (m_closed || !m_page) {
        return;
    }
    if (!forceClose) {
        // The unload handlers run first; the page then asks to close, or stays.
        m_page->triggerAction(QWebEnginePage::RequestClose);
        return;
    }
    if (const CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler()) {
        handler->DoClose(this);
    }
    destroy();
}

// A pop-up that the client leaves alone is destroyed here. A browser that is not a pop-up stays
// open.
void BrowserImpl::OnCloseRequested() {
    if (m_closed) {
        return;
    }
    const CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler();
    const bool clientCloses = handler && handler->DoClose(this);
    // A page inside another window cannot close that window; a pop-up's window is its own.
    if (!clientCloses && m_popup) {
        destroy();
    }
}

// Keeps a reference because closed() can drop the list's last one. Deleting the view fires the
// destroyed connection made in Create, which already runs closed(); the call below then returns
// early.
void BrowserImpl::destroy() {
    const CefRefPtr<BrowserImpl> keep(this);
    if (m_view) {
        delete m_view;
    }
    closed();
}

// The m_closed flag makes this run once, whether it is reached from destroy or from the view's
// destruction.
void BrowserImpl::closed() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    const CefRefPtr<BrowserImpl> keep(this);
    openBrowsers().removeOne(keep);
    if (const CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler()) {
        handler->OnBeforeClose(this);
    }
}

// A true result from OnBeforePopup cancels the pop-up, and the request goes unanswered. Example: a
// requested geometry of 0×0 at (100,50) becomes 800×600 at (100,50), because setSize keeps the
// top-left corner.
void BrowserImpl::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
    const CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler();
    if (handler &&
        handler->OnBeforePopup(this, GetMainFrame(), ToCefString(request.requestedUrl()), CefString(),
                               dispositionOf(request.destination()), request.isUserInitiated())) {
        return;
    }
    QRect bounds = request.requestedGeometry();
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        bounds.setSize(kDefaultPopupSize);
    }
    const CefRefPtr<BrowserImpl> popup = Create(m_client, nullptr, bounds, true);
    if (!popup) {
        return;
    }
    // The pop-up is a top-level window. Closing it deletes the view, which reaches closed()
    // through the destroyed connection.
    popup->m_view->setAttribute(Qt::WA_DeleteOnClose);
    request.openIn(popup->m_page);
    popup->m_view->show();
    popup->PostAfterCreated();
}

// Creates a browser that is not a pop-up and returns false when Create fails. With an empty
// address the page is shown without loading anything.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings&, void*, void*) {
    const CefRefPtr<BrowserImpl> browser =
        BrowserImpl::Create(std::move(client), windowInfo.parent_window, windowInfo.bounds, false);
    if (!browser) {
        return false;
    }
    browser->view()->show();
    if (!url.isEmpty()) {
        browser->Load(QUrl(url));
    }
    browser->PostAfterCreated();
    return true;
}
