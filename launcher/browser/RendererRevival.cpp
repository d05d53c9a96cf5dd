/*
 * Keeps one RendererRecovery count and at most one notice for each browser identifier. Each
 * abnormal end either schedules a reload after the rule's pause or, once the rule gives up, puts
 * the notice over the browser's window. A main-frame load after giving up removes the notice and
 * restarts the count, and closing the browser forgets its entry.
 */
#include "RendererRevival.h"

#include "CefTask.h"
#include "LoginInterception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRenderer, "vek.renderer", QtWarningMsg)

namespace {

// TS_ABNORMAL_TERMINATION and any status not listed both log as "failed".
const char* endName(cef_termination_status_t status) {
    switch (status) {
        case TS_PROCESS_WAS_KILLED:
            return "killed";
        case TS_PROCESS_CRASHED:
            return "crashed";
        case TS_ABNORMAL_TERMINATION:
            break;
    }
    return "failed";
}

// The page's address as diagnostics may show it (an external login's one-time code masked), or
// what it is before its first address has been shown.
QString pageOf(CefRefPtr<CefBrowser> browser) {
    const QString address = browser->GetMainFrame()->GetURL();
    return address.isEmpty() ? QStringLiteral("a page not shown yet") : LoggedAddress(address);
}

}  // namespace

void RendererRevival::RenderProcessEnded(CefRefPtr<CefBrowser> browser, cef_termination_status_t status) {
    // operator[] creates the entry on a browser's first end, with its count at zero.
    Page& page = m_pages[browser->GetIdentifier()];
    const RendererRecovery::Step step = page.rule.RenderProcessEnded();
    const QString address = pageOf(browser);
    if (step.giveUp) {
        qCInfo(lcRenderer).noquote() << "renderer of" << address << endName(status)
                                     << "again: given up, the notice shown";
        QWidget* window = browser->GetHost()->GetWindowHandle();
        // A notice still shown from an earlier give-up is not doubled. The QPointer becomes null
        // once that notice is deleted, so a later give-up can show a new one.
        if (window && !page.notice) {
            page.notice = new RendererGoneNotice(window, m_notice, [browser] { browser->Reload(); });
        }
        return;
    }
    qCInfo(lcRenderer).noquote() << "renderer of" << address << endName(status) << "- reloading in"
                                 << step.pause.count() << "ms";
    // Never from inside the engine's own report of the end.
    CefPostDelayedTask(TID_UI, CefCreateClosureTask([browser] { browser->Reload(); }), step.pause.count());
}

void RendererRevival::PageLoaded(CefRefPtr<CefBrowser> browser) {
    const auto page = m_pages.find(browser->GetIdentifier());
    // Loads while no notice is up leave the count alone; a page that keeps running is cleared
    // through the rule's stable period instead.
    if (page == m_pages.end() || !page->second.notice) {
        return;
    }
    qCInfo(lcRenderer).noquote() << "renderer of" << pageOf(browser) << "back after giving up";
    delete page->second.notice;
    page->second.rule.Reset();
}

void RendererRevival::BrowserClosed(CefRefPtr<CefBrowser> browser) {
    m_pages.erase(browser->GetIdentifier());
}
