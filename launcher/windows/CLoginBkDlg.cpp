#include "CLoginBkDlg.h"

#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowHandles.h"

#include <QKeyEvent>

CLoginBkDlg::CLoginBkDlg(WindowHandle mainWindow, LoginWindowServices services)
    : QDialog(nullptr), m_loginWnd(this, std::move(services)), m_mainWindow(mainWindow) {
    // Never on screen, as a fully transparent window would be, yet a window that the login
    // window belongs to and that runs the login's modal loop.
    setAttribute(Qt::WA_DontShowOnScreen);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    connect(&m_loginWnd, &CLoginWnd::loginEnded, this, &QDialog::done);
}

CLoginBkDlg::~CLoginBkDlg() = default;

int CLoginBkDlg::DoModal() {
    // A login for a main window that has gone, or goes, has nobody to report to; the windows
    // it owns would go with it on other systems.
    connect(&m_mainWindowWatcher, &WindowWatcher::destroyed, this, [this] { done(IDCANCEL); });
    if (!m_mainWindowWatcher.watch(m_mainWindow)) {
        return IDCANCEL;
    }
    SetForeignOwner(this, m_mainWindow);
    SizeAndCentreLoginWindow(*this);
    m_loginWnd.OnInitDialog();
    return exec();
}

qint64 CLoginBkDlg::handleMessage(quint32 message, quint64, quint64 lParam) {
    // The window in front is the login window this one stands behind.
    if (message == UM_BRING_TO_FRONT) {
        m_loginWnd.raise();
        ActivateWindow(HandleOf(&m_loginWnd));
    }
    // The main window was hidden or shown again (the boss key): the login's windows, its
    // pop-ups included, go and come back with it.
    if (message == WM_SHOWWINDOW) {
        m_hiddenWithOwner.OnOwnerShowWindow(lParam, this);
    }
    return 0;
}

void CLoginBkDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    m_loginWnd.move(pos());
}

void CLoginBkDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        return;
    }
    QDialog::keyPressEvent(event);
}
