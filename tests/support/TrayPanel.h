#pragma once

#include "XWindows.h"

#include <QProcess>

#include <optional>

// A panel along the bottom of the test's screen with a notification area (an XEmbed tray), as a
// player's taskbar has: Debian's trayer, for as long as the object lives. It keeps its strip
// out of the work area and is as wide as the icons docked in it. It is started before the window
// manager, as a session starts its panel: started just after openbox, trayer now and then never
// places its panel on the screen.
class TrayPanel {
public:
    TrayPanel();
    ~TrayPanel();
    TrayPanel(const TrayPanel&) = delete;
    TrayPanel& operator=(const TrayPanel&) = delete;

    // It runs and its panel is on the screen.
    bool running() const { return m_running; }
    // The panel where it is now, once at least `icons` icons are docked in it; nothing when
    // that did not come about in time.
    std::optional<XWindow> withIcons(int icons, int timeoutMs);
    // The panel once it holds no icon any more, as it holds none at the start.
    bool empty(int timeoutMs);

    static constexpr int kHeight = 24;

private:
    QProcess m_process;
    bool m_running = false;
};
