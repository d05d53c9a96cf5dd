#pragma once

#include <QtGlobal>

class QKeyEvent;

// Key events of the process's own windows as the launcher's Windows code knows them.

// Read from the key itself, as the desktop-wide listener reads it, so a hotkey captured in a
// window is the one the listener reports; Qt's key() follows the layout's characters instead
// ('&' for AZERTY's 1 key, where Windows and the listener say VK_1). Events without an X key
// behind them (synthesised ones) fall back to VirtualKeyFromQtKey.
int VirtualKeyFromKeyEvent(const QKeyEvent& event);

// The lParam of the WM_KEYDOWN/WM_KEYUP Windows would send for this event.
quint64 KeyMessageLParamFromKeyEvent(const QKeyEvent& event);
