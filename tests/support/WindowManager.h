#pragma once

#include <QProcess>
#include <QString>

// A window manager on the test's display for as long as the object lives, as a player's
// desktop has one: openbox unless told otherwise. It writes its settings below `home`.
class WindowManager {
public:
    explicit WindowManager(const QString& home, const QString& program = QStringLiteral("openbox"));
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // It runs and has announced itself on the root window.
    bool running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// The EWMH state atoms of a window (_NET_WM_STATE), by name: "_NET_WM_STATE_FULLSCREEN"…
QStringList WindowStates(const QString& window);
