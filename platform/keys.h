#pragma once

#include <Qt>
#include <QtGlobal>

// Keys the way the launcher knows them from Windows: virtual-key codes (stored in the hotkey
// settings, compared in the hotkey matching), its own modifier-set encoding, and the lParam
// of key messages.

// The Windows numbers, so stored hotkeys keep their meaning; OEM keys as the US layout has them.
enum VirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_0 = 48,
    VK_1,
    VK_2,
    VK_3,
    VK_4,
    VK_5,
    VK_6,
    VK_7,
    VK_8,
    VK_9,
    VK_A = 65,
    VK_B,
    VK_C,
    VK_D,
    VK_E,
    VK_F,
    VK_G,
    VK_H,
    VK_I,
    VK_J,
    VK_K,
    VK_L,
    VK_M,
    VK_N,
    VK_O,
    VK_P,
    VK_Q,
    VK_R,
    VK_S,
    VK_T,
    VK_U,
    VK_V,
    VK_W,
    VK_X,
    VK_Y,
    VK_Z,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_NUMPAD0 = 96,
    VK_NUMPAD1,
    VK_NUMPAD2,
    VK_NUMPAD3,
    VK_NUMPAD4,
    VK_NUMPAD5,
    VK_NUMPAD6,
    VK_NUMPAD7,
    VK_NUMPAD8,
    VK_NUMPAD9,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_F13,
    VK_F14,
    VK_F15,
    VK_F16,
    VK_F17,
    VK_F18,
    VK_F19,
    VK_F20,
    VK_F21,
    VK_F22,
    VK_F23,
    VK_F24,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,       // ;:
    VK_OEM_PLUS = 187,    // =+
    VK_OEM_COMMA = 188,   // ,<
    VK_OEM_MINUS = 189,   // -_
    VK_OEM_PERIOD = 190,  // .>
    VK_OEM_2 = 191,       // /?
    VK_OEM_3 = 192,       // `~
    VK_OEM_4 = 219,       // [{
    VK_OEM_5 = 220,       // \|
    VK_OEM_6 = 221,       // ]}
    VK_OEM_7 = 222,       // '"
};

// The launcher's own modifier set, the number before the comma of a stored hotkey ("2,81" is
// Ctrl + Q). Matching compares whole sets.
enum ModifierSet : int { ModifierNone = 0, ModifierAlt = 1, ModifierCtrl = 2, ModifierShift = 4 };

// A keystroke's lParam has a repeat count of at least 1 in bits 0-15 and always-zero reserved
// bits 25-28. The marker has neither (repeat count 0, reserved bits set) and a zero scan code
// (bits 16-23), so no keystroke can carry it; bit 31 stays clear so the value is the same
// whether a 32-bit path zero- or sign-extends it.
inline constexpr quint64 LAUNCHER_MARKER = 0x1E00'0000;

// 0 when the key has no virtual-key code. Letters give the upper-case code on any level;
// shifted US punctuation gives its key's code ('!' is VK_1), as Windows names keys, not
// characters.
int VirtualKeyFromKeysym(quint32 keysym);
// For Qt key events without an X key behind them; real ones go through
// VirtualKeyFromKeyEvent (platform/x11/KeyEvents.h), which names a key by the layout as the
// listener does, where this table knows only the US layout. Qt reports keypad digits and
// operators as the plain characters plus Qt::KeypadModifier, hence the modifiers.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int ModifierSetFromQt(Qt::KeyboardModifiers modifiers);

struct ScanCode {
    quint32 code = 0;
    bool extended = false;
};
// The PC scan code Windows would report for the key with this X keycode; {0, false} for
// codes X never sends.
ScanCode ScanCodeFromKeycode(quint32 keycode);

// The lParam of WM_KEYDOWN/WM_KEYUP (and the SYS variants): repeat count in bits 0-15 (kept
// within 1..65535), scan code 16-23, extended 24, previous key state 30 (down for a release
// or a repeat), transition 31 (set for a release).
quint64 KeyMessageLParam(quint32 scanCode, bool extended, bool released, int repeatCount = 1,
                         bool repeated = false);
