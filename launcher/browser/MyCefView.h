#pragma once

#include "ClientHandler.h"

#include <QString>
#include <QWidget>

// The view of a page process: one browser on the game address, filling the view. Once the
// browser exists the view places its frame inside the main game window and shows it.
class MyCefView : public QWidget, public ClientHandler::Delegate {
    Q_OBJECT
public:
    MyCefView(QWidget* parent, QString gameAddress);
    ~MyCefView() override;

    // Creates the browser; the view then waits for BrowserCreated.
    void OnInitialUpdate();
    void ReloadIgnoringCache();
    // Empty while no browser is known.
    CefRefPtr<CefBrowser> GetBrowser() const { return m_browser; }

    // ClientHandler::Delegate methods:
    void BrowserCreated(CefRefPtr<CefBrowser> browser) override;
    void BrowserClosing(CefRefPtr<CefBrowser> browser) override;
    void BrowserClosed(CefRefPtr<CefBrowser> browser) override;
    void FullscreenChanged(bool fullscreen) override;

    CefRefPtr<ClientHandler> m_handler;
    CefRefPtr<CefBrowser> m_browser;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_gameAddress;
};

// The view of this process, once it has initialised.
extern MyCefView* g_currentView;
