#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// A launcher process's windows that go and come back with the main window that owns it, when
// the player hides it (the boss key) and shows it again: its message WM_SHOWWINDOW with
// SW_PARENTCLOSING or SW_PARENTOPENING in lParam.
class HiddenWithOwner {
public:
    // Hides every shown top-level window of the process but `keep`, or shows again what it hid.
    void OnOwnerShowWindow(quint64 lParam, const QWidget* keep);

private:
    QList<QPointer<QWidget>> m_hidden;
};
