#include "HiddenWithOwner.h"

#include "launcher/messages/MessageTable.h"

#include <QApplication>

// Hides the process's visible top-level windows when the owner goes, and brings back only those it
// hid when the owner returns.
void HiddenWithOwner::OnOwnerShowWindow(quint64 lParam, const QWidget* keep) {
    if (lParam == SW_PARENTCLOSING) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != keep && window->isVisible()) {
                m_hidden.append(window);
                window->hide();
            }
        }
    } else if (lParam == SW_PARENTOPENING) {
        // The QPointer skips windows deleted while they were hidden.
        for (const QPointer<QWidget>& window : std::as_const(m_hidden)) {
            if (window) {
                window->show();
            }
        }
        m_hidden.clear();
    }
}
