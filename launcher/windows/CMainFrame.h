#pragma once

#include "HiddenWithOwner.h"
#include "Hotkey.h"
#include "MyCefView.h"
#include "platform/x11/MessageTarget.h"
#include "platform/x11/WindowWatcher.h"

#include <QTimer>
#include <QWidget>

#include <optional>

// The frame of a page process: an undecorated tool window that announces itself to the main
// game window of another process and lives inside it from then on, as a tab or as the hall
// page, with the page's view filling it. It passes the launcher's keys on, applies the mute
// state, brings the main window forward when the page is clicked, and ends the process when
// the main window goes.
class CMainFrame : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    // Hidden at 10 × 10 until its view has a browser; the view shows the game address.
    CMainFrame();
    ~CMainFrame() override;

    // Announces and attaches the frame to the main window when it exists, reads the hotkeys
    // and starts watching the main window. False when the frame could not be made.
    bool OnCreate();

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override;
    // The keyboard rules; true when the message was swallowed. `modifiers` is the modifier set
    // held with the key.
    bool PreTranslateMessage(quint32 message, quint64 wParam, quint64 lParam, int modifiers);

    MyCefView& view() { return m_view; }

protected:
    // Keys and presses anywhere in the frame, its page included, before the page sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool isInFrame(QObject* object) const;
    QSize expectedPageSize() const;
    void applyMute(quint64 muted);
    void openFavourites();
    void endWithMainWindow();
    void bringMainWindowForward();
    void closeLeftoverPageBox();

    MyCefView m_view;
    Hotkeys m_hotkeys;
    std::optional<quint64> m_appliedMute;
    WindowWatcher m_watcher;
    HiddenWithOwner m_hiddenWithOwner;
    // Timer 2: the main window is looked for; timer 6: a click brings it forward; timer 5: a
    // page's message box left over at closing is closed.
    QTimer m_mainWindowCheck;
    QTimer m_bringForward;
    QTimer m_leftoverBoxCheck;
};
