#pragma once

#include "CefBrowser.h"
#include "RendererGoneNotice.h"
#include "RendererRecovery.h"

#include <QPointer>
#include <QString>

#include <map>

// Brings back the pages of one client whose render process ended abnormally, each browser on
// its own count of the RendererRecovery rule. Once the rule gives up, the page's area shows the
// notice until the page has loaded again, by its link or the player's own reload. UI thread only.
class RendererRevival {
public:
    // `notice` is the rich text shown on giving up; its one link loads the page again.
    explicit RendererRevival(QString notice) : m_notice(std::move(notice)) {}

    void RenderProcessEnded(CefRefPtr<CefBrowser> browser, cef_termination_status_t status);
    // The browser's main frame finished loading.
    void PageLoaded(CefRefPtr<CefBrowser> browser);
    void BrowserClosed(CefRefPtr<CefBrowser> browser);

private:
    struct Page {
        RendererRecovery rule;
        QPointer<RendererGoneNotice> notice;
    };

    QString m_notice;
    std::map<int, Page> m_pages;
};
