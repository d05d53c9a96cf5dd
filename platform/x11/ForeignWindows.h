#pragma once

#include "platform/WindowHandle.h"

#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

// Operations on any window on the display, whichever process owns it: X lets any client move,
// map, reparent or focus any window. False when the window is gone or the server refused.
// GUI thread.

// Makes this process's top-level a child of another process's window at `pos`, through Qt so
// that Qt keeps placing it correctly afterwards. Call before the window is first shown (a
// window manager undoes the reparenting of a window it already manages); the window takes
// the input focus on every mouse press, which Qt leaves to the container otherwise.
bool AttachToForeign(QWidget* topLevel, WindowHandle parent, QPoint pos);

// Raw reparenting at `pos` in the parent; parent 0 is the root, which detaches. The window
// keeps its mapped state, so under a window manager a shown window detached to the root is
// taken for a new top-level and framed: hide it first.
bool SetParentWindow(WindowHandle child, WindowHandle parent, QPoint pos);

// Relative to the parent for a child window.
bool MoveWindow(WindowHandle window, const QRect& rect);
bool ShowWindow(WindowHandle window, bool show);
bool RaiseWindow(WindowHandle window);
// Raised and given the focus; through the window manager when there is one.
bool ActivateWindow(WindowHandle window);
bool SetFocusWindow(WindowHandle window);
// Kept above other windows by the window manager; without one, only raised when `on`.
bool SetTopmost(WindowHandle window, bool on);
// Fills the screen, panels included, through the window manager; false without one, when the
// caller has to cover the screen itself.
bool SetFullscreen(WindowHandle window, bool on);
// Hands a drag that began with a press at `pressedAt` (root coordinates) to the window manager:
// a move (no edges) or a resize from `edges`, which then follows the pointer as if it had held
// the window from that point on. The caller's pointer grab is released. False without a manager
// that moves windows.
bool StartSystemDrag(WindowHandle window, QPoint pressedAt, Qt::Edges edges);
// Asks the window manager to minimise the window; without one nothing can.
bool IconifyWindow(WindowHandle window);

// Makes another process's window the owner of this process's top-level: the window manager
// keeps the owned window above it and with it, as Windows does with owned windows.
bool SetForeignOwner(QWidget* topLevel, WindowHandle owner);
