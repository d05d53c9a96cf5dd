#include "CMainFrame.h"

#include "CFavDlg.h"
#include "CurrentPage.h"
#include "GameAddress.h"
#include "KeyMessage.h"
#include "StartMode.h"
#include "launcher/messages/MessageTable.h"
#include "platform/keys.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/LowLevelKeyboard.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcFrame, "vek.frame", QtWarningMsg)

namespace {

constexpr QPoint kPagePosition(4, 30);
constexpr std::chrono::milliseconds kMainWindowCheck{800};
constexpr std::chrono::milliseconds kBringForwardDelay{10};
constexpr std::chrono::milliseconds kLeftoverBoxDelay{130};

// The titles of a message box a page may have left open.
const QStringList kPageBoxTitles = {QStringLiteral("来自网页的消息"),
                                    QStringLiteral("Windows Internet Explorer"),
                                    QStringLiteral("Microsoft Internet Explorer")};

}  // namespace

CMainFrame::CMainFrame()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_view(this, g_gameAddress) {
    resize(10, 10);
    for (QTimer* once : {&m_bringForward, &m_leftoverBoxCheck}) {
        once->setSingleShot(true);
    }
    m_bringForward.setInterval(kBringForwardDelay);
    m_leftoverBoxCheck.setInterval(kLeftoverBoxDelay);
    connect(&m_mainWindowCheck, &QTimer::timeout, this, [this] {
        if (!IsWindow(g_hOwnerWnd)) {
            endWithMainWindow();
        }
    });
    connect(&m_bringForward, &QTimer::timeout, this, &CMainFrame::bringMainWindowForward);
    connect(&m_leftoverBoxCheck, &QTimer::timeout, this, &CMainFrame::closeLeftoverPageBox);
    connect(&m_watcher, &WindowWatcher::destroyed, this, &CMainFrame::endWithMainWindow);
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
}

bool CMainFrame::OnCreate() {
    const WindowHandle frame = HandleOf(this);
    if (frame == 0) {
        return false;
    }
    if (IsWindow(g_hOwnerWnd)) {
        // A child before the main window hears of it, so the main window places a child.
        const bool attached = AttachToForeign(this, g_hOwnerWnd, kPagePosition);
        const bool announced =
            PostMessage(g_hOwnerWnd, UM_ATTACH_PAGE, frame, IsHallAddress(g_gameAddress) ? 1 : 0);
        // Window ids are recycled: the main window's going is watched, not only polled.
        const bool watched = m_watcher.watch(g_hOwnerWnd);
        qCInfo(lcFrame, "frame %u in main window %u: attached %d, announced %d, watched %d", frame,
               g_hOwnerWnd, attached, announced, watched);
        // Hidden, the frame hears of its new size only when shown: its view is given it now.
        resize(expectedPageSize());
        m_view.setGeometry(rect());
    }
    // The X server destroys an attached window with its parent's process.
    m_watcher.watch(frame);
    m_hotkeys = ReadHotkeys();
    m_mainWindowCheck.start(kMainWindowCheck);
    qApp->installEventFilter(this);
    return true;
}

qint64 CMainFrame::handleMessage(quint32 message, quint64 wParam, quint64 lParam) {
    if (PreTranslateMessage(message, wParam, lParam, CurrentModifiers())) {
        return 0;
    }
    switch (message) {
        case UM_SET_MUTE:
            applyMute(wParam);
            break;
        case UM_RELOAD_HOTKEYS:
            m_hotkeys = ReadHotkeys();
            break;
        case WM_SHOWWINDOW:
            // The page's dialogs and boxes go and come back with the main window.
            m_hiddenWithOwner.OnOwnerShowWindow(lParam, this);
            break;
        case UM_FULLSCREEN:
            // The main window left the page's fullscreen (another tab, Esc): the page follows.
            if (wParam == 0 && g_currentView && g_currentView->GetBrowser()) {
                g_currentView->GetBrowser()->GetHost()->ExitFullscreen(true);
            }
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                close();
            }
            break;
        default:
            break;
    }
    return 0;
}

bool CMainFrame::PreTranslateMessage(quint32 message, quint64 wParam, quint64 lParam, int modifiers) {
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (keyDown && lParam != LAUNCHER_MARKER && m_hotkeys.windowSwitch.virtualKey != 0 &&
        Hotkey{modifiers, static_cast<int>(wParam)} == m_hotkeys.windowSwitch) {
        PostMessage(g_hOwnerWnd, message, PassedOnKeyWParam(static_cast<int>(wParam), modifiers), lParam);
        return true;
    }
    if (IsFavouritesChar(message, wParam, lParam)) {
        // Opened once the key has been dealt with, not inside its delivery.
        QMetaObject::invokeMethod(this, &CMainFrame::openFavourites, Qt::QueuedConnection);
        return true;
    }
    if (message == WM_KEYDOWN && wParam == VK_F5) {
        // F5 alone as the boss or sound key means the player pressed that key, not a reload;
        // the main window's menu marks its F5 as a reload whatever the keys are.
        const Hotkey plainF5{ModifierNone, VK_F5};
        const bool reloads =
            (m_hotkeys.boss != plainF5 && m_hotkeys.sound != plainF5) || lParam == LAUNCHER_MARKER;
        if (reloads && g_currentView) {
            g_currentView->ReloadIgnoringCache();
        }
        return true;
    }
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        m_leftoverBoxCheck.start();
    }
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isInFrame(watched)) {
        const KeyMessage key = KeyDownMessage(*static_cast<const QKeyEvent*>(event));
        if (key.virtualKey != 0 &&
            PreTranslateMessage(key.message, key.virtualKey, key.lParam, key.modifiers)) {
            return true;
        }
        return TypesFavouritesChar(key) && PreTranslateMessage(WM_CHAR, 4, key.lParam, key.modifiers);
    }
    if (event->type() == QEvent::MouseButtonPress && isInFrame(watched)) {
        m_bringForward.start();
    }
    return false;
}

bool CMainFrame::isInFrame(QObject* object) const {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && (widget == this || isAncestorOf(widget));
}

QSize CMainFrame::expectedPageSize() const {
    // The page lays itself out for the size it will have rather than for a 10 × 10 frame: the
    // main window's page area, or the one it will have once it has grown to take its first
    // page over the work area.
    QSize host = WindowRect(g_hOwnerWnd).size();
    if (host.width() <= kPagePosition.x() * 2 || host.height() <= kPagePosition.y() + kPagePosition.x()) {
        const QScreen* screen = this->screen();
        host = screen ? screen->availableGeometry().size() : QSize();
    }
    const QSize page(host.width() - kPagePosition.x() * 2,
                     host.height() - kPagePosition.y() - kPagePosition.x());
    return page.isValid() ? page : size();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view.setGeometry(rect());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Closing the frame ends the page process.
    QCoreApplication::exit(0);
}

void CMainFrame::applyMute(quint64 muted) {
    if (m_appliedMute == muted) {
        return;
    }
    const CefRefPtr<CefBrowser> browser = g_currentView ? g_currentView->GetBrowser() : nullptr;
    // Remembered only once a browser took it: a value that arrived before the page had its
    // browser is applied by the next message, which the main window sends within 400 ms.
    if (browser) {
        browser->GetHost()->SetAudioMuted(muted != 0);
        m_appliedMute = muted;
    }
}

void CMainFrame::openFavourites() {
    CFavDlg dialog(g_currentPage.name, g_currentPage.address, nullptr);
    SetForeignOwner(&dialog, g_hOwnerWnd);
    // Over the game, as its owner's window manager would place it; without one it would sit in
    // the screen's corner.
    dialog.adjustSize();
    QRect placed(QPoint(), dialog.size());
    placed.moveCenter(WindowRect(g_hOwnerWnd).center());
    dialog.move(placed.topLeft());
    dialog.exec();
}

void CMainFrame::endWithMainWindow() {
    qCInfo(lcFrame, "frame %u: the main window has gone", HandleOf(this));
    QCoreApplication::exit(0);
}

void CMainFrame::bringMainWindowForward() {
    SetTopmost(g_hOwnerWnd, true);
    SetTopmost(g_hOwnerWnd, false);
}

void CMainFrame::closeLeftoverPageBox() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QString& title : kPageBoxTitles) {
        for (QWidget* window : windows) {
            if (qobject_cast<QDialog*>(window) && window->isVisible() && window->windowTitle() == title) {
                window->close();
                return;
            }
        }
    }
}
