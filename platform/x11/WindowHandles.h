#pragma once

#include "platform/WindowHandle.h"

class QWidget;

// The window's handle: the X id of its native window, which is created by the first call.
// It stays the window's for its whole life as long as nothing re-creates the native window:
// never destroy() and create() a window whose handle was handed out.
WindowHandle HandleOf(QWidget* window);
// The widget of this process with that handle (a top-level or a native child), or nullptr.
QWidget* WidgetOf(WindowHandle handle);
// The class part of the window's WM_CLASS, which FindWindows matches; dialogs carry "#32770".
void SetWindowClass(QWidget* window, const char* className);
