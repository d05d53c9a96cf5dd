#pragma once

#include "CefBrowser.h"
#include "CefHandlers.h"
#include "CefPage.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineNewWindowRequest;

// Internal to cef/: one browser, that is a view and its page. The layer keeps a reference to
// every open browser; the page keeps one to its own, so the browser outlives every callback
// of its page.
class BrowserImpl : public CefBrowser, public CefBrowserHost {
public:
    // A view as a child of `parent` (a top-level window without one) with a page of the
    // process profile. The caller posts OnAfterCreated.
    static CefRefPtr<BrowserImpl> Create(CefRefPtr<CefClient> client, QWidget* parent, const QRect& bounds,
                                         bool popup);
    // The browser whose view holds `widget` (or is it); empty for none.
    static CefRefPtr<BrowserImpl> Containing(const QObject* widget);
    static CefRefPtr<BrowserImpl> OfPage(const QObject* page);
    static QList<CefRefPtr<BrowserImpl>> Open();

    // CefBrowser methods:
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() const override { return m_identifier; }
    bool IsPopup() const override { return m_popup; }
    CefRefPtr<CefFrame> GetMainFrame() override;
    void Reload() override;
    void ReloadIgnoreCache() override;

    // CefBrowserHost methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool forceClose) override;
    CefWindowHandle GetWindowHandle() override;
    void SetAudioMuted(bool mute) override;
    bool IsAudioMuted() override;
    void ExitFullscreen(bool willCauseResize) override;

    CefRefPtr<CefClient> client() const { return m_client; }
    CefPage* page() const { return m_page; }
    QWebEngineView* view() const { return m_view; }
    CefRefPtr<CefFrame> FrameAt(bool isMain, const QUrl& url);
    void PostAfterCreated();
    // The page asked to be closed (window.close(), or the unload handlers agreed).
    void OnCloseRequested();
    void Load(const QUrl& url);
    // A pop-up the page asked for, unless the client cancels it.
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);

private:
    BrowserImpl(CefRefPtr<CefClient> client, bool popup);
    void reload(QWebEnginePage::WebAction action);
    void destroy();
    void closed();

    CefRefPtr<CefClient> m_client;
    const bool m_popup;
    const int m_identifier;
    QPointer<QWebEngineView> m_view;
    QPointer<CefPage> m_page;
    bool m_closed = false;
    IMPLEMENT_REFCOUNTING(BrowserImpl);
};
