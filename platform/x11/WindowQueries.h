#pragma once

#include "platform/WindowHandle.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

// Questions about any window on the display, whichever process owns it. GUI thread.

// True while the window exists. Ids are recycled, so a window that vanished may come back as
// someone else's: WindowWatcher, not this, tells that a window went.
bool IsWindow(WindowHandle window);

// Top-level windows whose class (WM_CLASS) and exact title match, topmost first, hidden ones
// included. A null className or title matches any. Under a window manager the client
// windows are returned, not the manager's frames.
QList<WindowHandle> FindWindows(const QByteArray& className, const QString& title, int max = 10);

// Top-level windows that another window owns (WM_TRANSIENT_FOR names it), hidden ones included;
// client windows, as FindWindows gives them.
QList<WindowHandle> OwnedWindows(WindowHandle owner);

// The window has windows of its own in it (another process's attached ones count).
bool HasChildWindows(WindowHandle window);

// The process that made the window, as it says itself (_NET_WM_PID); 0 when it does not say.
qint64 WindowProcess(WindowHandle window);

// In root coordinates, the window manager's frame excluded; empty when the window is gone.
QRect WindowRect(WindowHandle window);

// Mapped by its owner (or by anyone), even when an ancestor is not.
bool IsWindowMapped(WindowHandle window);

// An EWMH window manager is running now (one that died leaves a stale mark behind, which is
// told apart).
bool HasWindowManager();
