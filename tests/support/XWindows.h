#pragma once

#include "platform/WindowHandle.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Finds and drives top-level windows of other processes on the test's X display, through
// xdotool: what a player's mouse would do, with real input events.
struct XWindow {
    QString id;
    QRect geometry;
};

// The first visible window whose title is exactly `title`, once it is mapped, passing over the
// windows in `except` (decimal ids); waits up to `timeoutMs`.
std::optional<XWindow> waitForWindow(const QString& title, int timeoutMs = 15000,
                                     const QStringList& except = {});

// The ids of the visible windows whose title is exactly `title`, as they are now.
QStringList visibleWindowsTitled(const QString& title);

// The first visible window whose WM_CLASS instance name is exactly `instanceName`, as it is now.
std::optional<XWindow> visibleWindowNamed(const QString& instanceName);

// `clicks` clicks of `button` (1 left, 2 middle, 3 right) at `point`, relative to the window's
// top-left corner; two make a double click.
bool clickInWindow(const XWindow& window, QPoint point, int button = 1, int clicks = 1);
// The left button pressed at `from` and released at `to`, moving in steps a hand would.
bool dragInWindow(const XWindow& window, QPoint from, QPoint to);

// Types keys (xdotool's names, "ctrl+d") into whichever window has the focus.
bool pressKeys(const QString& keys);
// The same with every key released the moment it went down, as a quick hand does.
bool pressAndReleaseAtOnce(const QString& keys);
// Presses `key` while holding `modifier` down for a while after it, as a person does: a window
// that reads the modifiers when it handles a passed-on key still finds them held.
bool pressHeld(const QString& modifier, const QString& key);

// The screen's size, empty when it cannot be read.
QSize displaySize();

// The window's X parent and the root, as an outside observer sees them.
struct TreePlace {
    WindowHandle parent = 0;
    WindowHandle root = 0;
};
TreePlace treePlaceOf(WindowHandle window);

// The X focus itself: without -f xdotool reports the nearest ancestor a window manager manages.
WindowHandle focusedWindow();
