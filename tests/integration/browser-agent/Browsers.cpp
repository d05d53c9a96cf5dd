/*
 * Keeps the agent's browsers in a map by identifier and hooks each new browser's WebEngine page so
 * that load starts, finished loads, sound changes and downloads are printed through say. The view
 * comes from the browser host's window handle cast to QWebEngineView; a browser without one is
 * kept in the map but printed as "noview" and not watched. Download watching is set up per
 * profile, once however many pages share it.
 */
#include "Browsers.h"

#include "Output.h"

#include <QSet>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// The one instance, filled and emptied by the recording clients' created and close callbacks.
Browsers g_browsers;

namespace {

QString addressOf(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded | QUrl::DecodeReserved);
}

QWebEngineView* viewOf(const CefRefPtr<CefBrowser>& browser) {
    return browser ? qobject_cast<QWebEngineView*>(browser->GetHost()->GetWindowHandle()) : nullptr;
}

// Heard after the layer has dealt with the download, since the layer connected first.
void watchDownloads(QWebEngineProfile* profile) {
    // Remembers hooked profiles, so a profile shared by several pages prints each download once,
    // not once per page.
    static QSet<QWebEngineProfile*> watched;
    if (!profile || watched.contains(profile)) {
        return;
    }
    watched.insert(profile);
    // The profile as context ends the connection when the profile is destroyed.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) {
                         say(QStringLiteral("download %1 %2 %3")
                                 .arg(download->state())
                                 .arg(download->downloadFileName(), download->downloadDirectory()));
                     });
}

}  // namespace

void Browsers::add(CefRefPtr<CefBrowser> browser) {
    const int identifier = browser->GetIdentifier();
    // A repeated add is ignored, so no page gets its signals connected twice.
    if (m_browsers.contains(identifier)) {
        return;
    }
    m_browsers.insert(identifier, browser);
    QWebEngineView* view = ::viewOf(browser);
    if (!view) {
        say(QStringLiteral("noview %1").arg(identifier));
        return;
    }
    QWebEnginePage* page = view->page();
    watchDownloads(page->profile());
    QObject::connect(page, &QWebEnginePage::loadingChanged, page,
                     [identifier](const QWebEngineLoadingInfo& info) {
                         // Only the start status is printed here; finishes come from loadFinished.
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                             say(QStringLiteral("loading %1 %2").arg(identifier).arg(addressOf(info.url())));
                         }
                     });
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page, identifier](bool ok) {
        say(QStringLiteral("loaded %1 %2 %3").arg(identifier).arg(flag(ok), addressOf(page->url())));
    });
    QObject::connect(page, &QWebEnginePage::recentlyAudibleChanged, page, [identifier](bool audible) {
        say(QStringLiteral("audible %1 %2").arg(identifier).arg(flag(audible)));
    });
}

void Browsers::remove(int identifier) {
    m_browsers.remove(identifier);
}

CefRefPtr<CefBrowser> Browsers::find(int identifier) const {
    if (identifier == 0) {
        // QMap orders by key, so first() is the browser with the lowest identifier.
        return m_browsers.isEmpty() ? nullptr : m_browsers.first();
    }
    return m_browsers.value(identifier);
}

QWebEngineView* Browsers::viewOf(int identifier) const {
    return ::viewOf(find(identifier));
}
