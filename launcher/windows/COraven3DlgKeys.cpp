// The main window's keyboard: the hotkeys of the whole desktop, and the keys that reach the
// window itself, typed into it or forwarded by its pages.
#include "COraven3Dlg.h"
#include "KeyMessage.h"
#include "launcher/messages/MessageTable.h"
#include "platform/keys.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QKeyEvent>

bool COraven3Dlg::PreTranslateMessage(quint32 message, quint64 wParam, quint64 lParam, int modifiers) {
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (keyDown && lParam != LAUNCHER_MARKER && m_windowSwitchKey.virtualKey != 0 &&
        Hotkey{modifiers, static_cast<int>(wParam)} == m_windowSwitchKey) {
        switchWithKey();
        return true;
    }
    if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_SPACE)) {
        // Esc always leaves fullscreen, whichever window has the keyboard.
        if (wParam == VK_ESCAPE) {
            leaveFullscreen();
        }
        return true;
    }
    if ((message == WM_KEYDOWN && wParam == VK_F5) || IsFavouritesChar(message, wParam, lParam)) {
        if (tabCount() == 0) {
            return false;
        }
        forwardToCurrentPage(message, wParam, lParam);
        return true;
    }
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        if (lParam == LAUNCHER_MARKER) {
            // A login process gave up: the window lives on only for the tabs it has.
            if (tabCount() == 0) {
                ShutDown();
            } else {
                forgetPendingLogin();
            }
            return true;
        }
        if (lParam == 0 && tabCount() == 0) {
            endPendingLogin();
            ShutDown();
            return true;
        }
    }
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE && tabCount() == 0) {
        // A window that waits for its first page stays off the screen.
        if (isVisible()) {
            showNormal();
        }
        return true;
    }
    return false;
}

bool COraven3Dlg::forwardToCurrentPage(quint32 message, quint64 wParam, quint64 lParam) {
    if (m_currentTab >= 0 && m_currentTab < tabCount() && IsWindowMapped(m_tabWindows[m_currentTab])) {
        return PostMessage(m_tabWindows[m_currentTab], message, wParam, lParam);
    }
    if (m_hallWindow != 0 && IsWindowMapped(m_hallWindow)) {
        return PostMessage(m_hallWindow, message, wParam, lParam);
    }
    return false;
}

void COraven3Dlg::switchWithKey() {
    if (tabCount() == 0 || !isVisible() || isMinimized()) {
        return;
    }
    if (tabCount() > 1 && !hallVisible()) {
        const int previous = m_currentTab;
        m_currentTab = (m_currentTab + 1) % tabCount();
        invalidateTab(previous);
        invalidateTab(m_currentTab);
    }
    ShowPage(m_currentTab);
}

void COraven3Dlg::OnGlobalKeyDown(int virtualKey, int modifiers) {
    if (tabCount() == 0) {
        return;
    }
    const Hotkey pressed{modifiers, virtualKey};
    if (m_bossKey.virtualKey != 0 && pressed == m_bossKey) {
        HideOrRestore();
    } else if (m_soundKey.virtualKey != 0 && pressed == m_soundKey) {
        m_muted = m_muted ? 0 : 1;
    }
}

bool COraven3Dlg::event(QEvent* event) {
    // Keys typed into the window meet the same rules as the ones its pages forward, before
    // the dialog's own handling (Esc would cancel, Tab would move the focus).
    if (event->type() == QEvent::KeyPress) {
        const KeyMessage key = KeyDownMessage(*static_cast<const QKeyEvent*>(event));
        if (key.virtualKey != 0 &&
            PreTranslateMessage(key.message, key.virtualKey, key.lParam, key.modifiers)) {
            return true;
        }
        if (TypesFavouritesChar(key) && PreTranslateMessage(WM_CHAR, 4, key.lParam, key.modifiers)) {
            return true;
        }
    }
    return CDlgEx::event(event);
}
