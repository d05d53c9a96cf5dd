#pragma once

#include "platform/keys.h"
#include "platform/x11/MessageTarget.h"

#include <QtGlobal>

// Every window message the launcher's windows exchange, within a process or across its
// processes, with the numbers Windows gives them. The private ones follow WM_USER.

inline constexpr quint32 WM_USER = 0x0400;

inline constexpr quint32 UM_TRAY_NOTIFY = WM_USER + 1;      // 1025 tray icon → main window
inline constexpr quint32 UM_ATTACH_PAGE = WM_USER + 2;      // 1026 page frame → main window
inline constexpr quint32 UM_SHOW_TRAY_MENU = WM_USER + 3;   // 1027 main window → itself
inline constexpr quint32 UM_HOTKEYS_CHANGED = WM_USER + 4;  // 1028 settings → every main window
inline constexpr quint32 UM_SET_MUTE = WM_USER + 5;         // 1029 main window → tab frames
inline constexpr quint32 UM_ADD_ACCOUNT = WM_USER + 6;      // 1030 add-account dialog → main window
inline constexpr quint32 UM_RELOAD_HOTKEYS = WM_USER + 7;   // 1031 main window → frames
inline constexpr quint32 UM_BRING_TO_FRONT = WM_USER + 9;  // 1033 login → main; pop-up → login background
inline constexpr quint32 UM_PAGE_COMMAND = WM_USER + 10;   // 1034 login browser → login window (in-process)
inline constexpr quint32 UM_EXTERNAL_LOGIN = WM_USER + 11;  // 1035 login browser → login window (in-process)
inline constexpr quint32 UM_EXTERNAL_LOGIN_DONE = WM_USER + 12;  // 1036 pop-up's browser → the pop-up
inline constexpr quint32 UM_START_LOGIN = WM_USER + 13;          // 1037 main window → itself
inline constexpr quint32 UM_FULLSCREEN = WM_USER + 14;  // 1038 page view → main window; 0 back: leave it

// The system's messages the launcher sends between its windows (WM_COPYDATA, the one that is
// sent, comes with the window layer's MessageTarget).
inline constexpr quint32 WM_CLOSE = 0x0010;
inline constexpr quint32 WM_SHOWWINDOW = 0x0018;  // main window → the windows it owns, on hiding
inline constexpr quint32 WM_KEYDOWN = 0x0100;
inline constexpr quint32 WM_KEYUP = 0x0101;
inline constexpr quint32 WM_CHAR = 0x0102;
inline constexpr quint32 WM_SYSKEYDOWN = 0x0104;
inline constexpr quint32 WM_SYSCOMMAND = 0x0112;
inline constexpr quint32 WM_LBUTTONUP = 0x0202;
inline constexpr quint32 WM_RBUTTONUP = 0x0205;

// WM_SYSCOMMAND's commands; SC_SIZE is added to the edge being dragged.
inline constexpr quint64 SC_SIZE = 0xF000;
inline constexpr quint64 SC_MOVE = 0xF010;
inline constexpr quint64 SC_MINIMIZE = 0xF020;
inline constexpr quint64 SC_MAXIMIZE = 0xF030;
inline constexpr quint64 SC_CLOSE = 0xF060;
inline constexpr quint64 SC_RESTORE = 0xF120;

// WM_SHOWWINDOW's lParam: the owner is being hidden or shown again.
inline constexpr quint64 SW_PARENTCLOSING = 1;
inline constexpr quint64 SW_PARENTOPENING = 3;
