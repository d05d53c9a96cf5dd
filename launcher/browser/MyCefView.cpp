#include "MyCefView.h"

#include "StartMode.h"
#include "launcher/messages/MessageTable.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGameView, "vek.gameview", QtWarningMsg)

MyCefView* g_currentView = nullptr;

MyCefView::MyCefView(QWidget* parent, QString gameAddress)
    : QWidget(parent), m_gameAddress(std::move(gameAddress)) {}

MyCefView::~MyCefView() {
    if (m_handler) {
        m_handler->DetachDelegate();
    }
    if (m_browser) {
        m_browser->GetHost()->CloseBrowser(true);
        delete m_browser->GetHost()->GetWindowHandle();
    }
    m_browser = nullptr;
    m_handler = nullptr;
    if (g_currentView == this) {
        g_currentView = nullptr;
    }
}

void MyCefView::OnInitialUpdate() {
    g_currentView = this;
    m_handler = new ClientHandler(this);
    CefWindowInfo windowInfo;
    windowInfo.SetAsChild(this, rect());
    CefBrowserHost::CreateBrowser(windowInfo, m_handler, m_gameAddress, CefBrowserSettings(), nullptr,
                                  nullptr);
}

void MyCefView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_handler || !m_browser) {
        return;
    }
    if (auto* browserWindow =
            findChild<QWidget*>(QStringLiteral("CefBrowserWindow"), Qt::FindDirectChildrenOnly)) {
        browserWindow->setGeometry(0, 0, width(), height());
    }
}

void MyCefView::keyPressEvent(QKeyEvent* event) {
    // F5 typed into the page is the client's; the page hands keys it leaves alone on to the
    // view, and they must not reload a second time.
    const QWidget* browserWindow = m_browser ? m_browser->GetHost()->GetWindowHandle() : nullptr;
    const bool fromPage = browserWindow && browserWindow->isAncestorOf(QApplication::focusWidget());
    if (event->key() == Qt::Key_F5 && m_browser && !fromPage) {
        m_browser->Reload();
    }
    QWidget::keyPressEvent(event);
}

void MyCefView::ReloadIgnoringCache() {
    if (m_browser) {
        m_browser->ReloadIgnoreCache();
    }
}

void MyCefView::BrowserCreated(CefRefPtr<CefBrowser> browser) {
    // Pop-ups of the page arrive here too: the view follows the newest browser.
    m_browser = browser;
    QWidget* frame = window();
    const QRect main = WindowRect(g_hOwnerWnd);
    qCInfo(lcGameView) << "browser" << browser->GetIdentifier() << "created; main window at" << main;
    // A main window not yet grown to hold a page (it does when it takes the frame) leaves the
    // frame where the main window will put it.
    const QRect pageArea(4, 30, main.width() - 8, main.height() - 34);
    if (pageArea.isValid()) {
        frame->setGeometry(pageArea);
    }
    frame->show();
}

void MyCefView::BrowserClosing(CefRefPtr<CefBrowser>) {}

void MyCefView::BrowserClosed(CefRefPtr<CefBrowser> browser) {
    if (m_browser && m_browser->GetIdentifier() == browser->GetIdentifier()) {
        m_browser = nullptr;
        m_handler->DetachDelegate();
    }
}

void MyCefView::FullscreenChanged(bool fullscreen) {
    if (m_browser) {
        PostMessage(g_hOwnerWnd, UM_FULLSCREEN, fullscreen ? 1 : 0, 0);
    }
}
