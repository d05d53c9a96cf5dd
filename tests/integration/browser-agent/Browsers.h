#pragma once

#include "CefBrowser.h"

#include <QMap>

class QWebEngineView;

// The agent's browsers by identifier, as their clients heard of them. Each one's page is
// watched on its own, apart from any client: "loading <id> <url>" as a load starts, "loaded
// <id> <ok> <url>" once it finishes, "audible <id> 0|1" when its sound starts or stops, and
// "download <state> <file name> <folder>" for a download of any page, in the state the layer
// left it in (QWebEngineDownloadRequest::DownloadState).
class Browsers {
public:
    void add(CefRefPtr<CefBrowser> browser);
    void remove(int identifier);
    void clear() { m_browsers.clear(); }
    // Identifier 0 stands for the oldest browser still open; empty when there is none.
    CefRefPtr<CefBrowser> find(int identifier) const;
    // The engine's view of the browser: the window handle the layer gives out is one.
    QWebEngineView* viewOf(int identifier) const;

private:
    QMap<int, CefRefPtr<CefBrowser>> m_browsers;
};

extern Browsers g_browsers;
