#pragma once

#include "CLoginWnd.h"
#include "HiddenWithOwner.h"
#include "platform/WindowHandle.h"
#include "platform/x11/MessageTarget.h"
#include "platform/x11/WindowWatcher.h"

#include <QDialog>

// The invisible login background dialog (dialog 167), owned by the main game window: the
// modal dialog a login process runs, which owns the visible login window and ends with the
// login's outcome. Never on screen, it cannot be clicked, so it has no drag of its own.
class CLoginBkDlg : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    CLoginBkDlg(WindowHandle mainWindow, LoginWindowServices services);
    ~CLoginBkDlg() override;

    // Runs until the login ends: IDOK when the main window accepted the account, else IDCANCEL,
    // also when the main window goes in the meantime.
    int DoModal();

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;

    CLoginWnd m_loginWnd;

protected:
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowHandle m_mainWindow;
    WindowWatcher m_mainWindowWatcher;
    HiddenWithOwner m_hiddenWithOwner;
};
