#include "platform/keys.h"

#include <span>

namespace {

struct KeyPair {
    quint32 from;
    int to;
};

int lookUp(std::span<const KeyPair> table, quint32 key) {
    for (const KeyPair& pair : table) {
        if (pair.from == key) {
            return pair.to;
        }
    }
    return 0;
}

// Latin-1 keysyms and Qt's key numbers for printable ASCII are the characters themselves.
// Shifted US punctuation names the key it is typed with ('!' is VK_1).
constexpr KeyPair kCharacters[] = {
    {' ', VK_SPACE},      {')', VK_0},         {'!', VK_1},         {'@', VK_2},         {'#', VK_3},
    {'$', VK_4},          {'%', VK_5},         {'^', VK_6},         {'&', VK_7},         {'*', VK_8},
    {'(', VK_9},          {';', VK_OEM_1},     {':', VK_OEM_1},     {'=', VK_OEM_PLUS},  {'+', VK_OEM_PLUS},
    {',', VK_OEM_COMMA},  {'<', VK_OEM_COMMA}, {'-', VK_OEM_MINUS}, {'_', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD},
    {'>', VK_OEM_PERIOD}, {'/', VK_OEM_2},     {'?', VK_OEM_2},     {'`', VK_OEM_3},     {'~', VK_OEM_3},
    {'[', VK_OEM_4},      {'{', VK_OEM_4},     {'\\', VK_OEM_5},    {'|', VK_OEM_5},     {']', VK_OEM_6},
    {'}', VK_OEM_6},      {'\'', VK_OEM_7},    {'"', VK_OEM_7},
};

int virtualKeyFromCharacter(quint32 character) {
    if (character >= 'a' && character <= 'z') {
        return VK_A + static_cast<int>(character - 'a');
    }
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) {
        return static_cast<int>(character);
    }
    return lookUp(kCharacters, character);
}

constexpr KeyPair kKeysyms[] = {
    {0xff08, VK_BACK},      // BackSpace
    {0xff09, VK_TAB},       // Tab
    {0xfe20, VK_TAB},       // ISO_Left_Tab, what Shift+Tab gives
    {0xff0b, VK_CLEAR},     // Clear
    {0xff0d, VK_RETURN},    // Return
    {0xff13, VK_PAUSE},     // Pause
    {0xff14, VK_SCROLL},    // Scroll_Lock
    {0xff1b, VK_ESCAPE},    // Escape
    {0xff50, VK_HOME},      // Home
    {0xff51, VK_LEFT},      // Left
    {0xff52, VK_UP},        // Up
    {0xff53, VK_RIGHT},     // Right
    {0xff54, VK_DOWN},      // Down
    {0xff55, VK_PRIOR},     // Prior (Page Up)
    {0xff56, VK_NEXT},      // Next (Page Down)
    {0xff57, VK_END},       // End
    {0xff61, VK_SNAPSHOT},  // Print
    {0xff63, VK_INSERT},    // Insert
    {0xff67, VK_APPS},      // Menu
    {0xff7f, VK_NUMLOCK},   // Num_Lock
    {0xff8d, VK_RETURN},    // KP_Enter
    // The keypad with NumLock off gives the navigation keys, as on Windows.
    {0xff95, VK_HOME},       // KP_Home
    {0xff96, VK_LEFT},       // KP_Left
    {0xff97, VK_UP},         // KP_Up
    {0xff98, VK_RIGHT},      // KP_Right
    {0xff99, VK_DOWN},       // KP_Down
    {0xff9a, VK_PRIOR},      // KP_Prior
    {0xff9b, VK_NEXT},       // KP_Next
    {0xff9c, VK_END},        // KP_End
    {0xff9d, VK_CLEAR},      // KP_Begin, the keypad 5
    {0xff9e, VK_INSERT},     // KP_Insert
    {0xff9f, VK_DELETE},     // KP_Delete
    {0xffaa, VK_MULTIPLY},   // KP_Multiply
    {0xffab, VK_ADD},        // KP_Add
    {0xffac, VK_SEPARATOR},  // KP_Separator
    {0xffad, VK_SUBTRACT},   // KP_Subtract
    {0xffae, VK_DECIMAL},    // KP_Decimal
    {0xffaf, VK_DIVIDE},     // KP_Divide
    {0xffe1, VK_SHIFT},      // Shift_L
    {0xffe2, VK_SHIFT},      // Shift_R
    {0xffe3, VK_CONTROL},    // Control_L
    {0xffe4, VK_CONTROL},    // Control_R
    {0xffe5, VK_CAPITAL},    // Caps_Lock
    // PC keymaps put Meta on the Alt keys' shifted level; AltGr is the right Alt key.
    {0xffe7, VK_MENU},    // Meta_L
    {0xffe8, VK_MENU},    // Meta_R
    {0xffe9, VK_MENU},    // Alt_L
    {0xffea, VK_MENU},    // Alt_R
    {0xfe03, VK_MENU},    // ISO_Level3_Shift (AltGr)
    {0xffeb, VK_LWIN},    // Super_L
    {0xffec, VK_RWIN},    // Super_R
    {0xffff, VK_DELETE},  // Delete
};

// Qt reports the keypad's digits and operators as the plain characters plus KeypadModifier.
constexpr KeyPair kKeypadCharacters[] = {
    {'*', VK_MULTIPLY}, {'+', VK_ADD},     {',', VK_SEPARATOR},
    {'-', VK_SUBTRACT}, {'.', VK_DECIMAL}, {'/', VK_DIVIDE},
};

constexpr KeyPair kQtKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    // Qt on X11 calls the shifted Alt key Meta (the Meta_L keysym); the Windows key is Super.
    {Qt::Key_Meta, VK_MENU},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
};

// Keys a PC keyboard sends with an E0 prefix (and Pause, E1) got kernel codes of their own;
// Windows reports their set-1 code plus the extended flag. NumLock is extended too, which is
// all that tells it from Pause.
struct ExtendedKey {
    quint32 kernelCode;
    ScanCode scanCode;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {69, {0x45, true}},    // NumLock
    {96, {0x1c, true}},    // keypad Enter
    {97, {0x1d, true}},    // right Ctrl
    {98, {0x35, true}},    // keypad /
    {99, {0x37, true}},    // Print Screen
    {100, {0x38, true}},   // right Alt
    {102, {0x47, true}},   // Home
    {103, {0x48, true}},   // Up
    {104, {0x49, true}},   // Page Up
    {105, {0x4b, true}},   // Left
    {106, {0x4d, true}},   // Right
    {107, {0x4f, true}},   // End
    {108, {0x50, true}},   // Down
    {109, {0x51, true}},   // Page Down
    {110, {0x52, true}},   // Insert
    {111, {0x53, true}},   // Delete
    {119, {0x45, false}},  // Pause
    {125, {0x5b, true}},   // left Windows key
    {126, {0x5c, true}},   // right Windows key
    {127, {0x5d, true}},   // Menu
};

}  // namespace

int VirtualKeyFromKeysym(quint32 keysym) {
    constexpr quint32 kF1 = 0xffbe, kF24 = 0xffd5, kKeypad0 = 0xffb0, kKeypad9 = 0xffb9;
    if (keysym >= kF1 && keysym <= kF24) {
        return VK_F1 + static_cast<int>(keysym - kF1);
    }
    if (keysym >= kKeypad0 && keysym <= kKeypad9) {
        return VK_NUMPAD0 + static_cast<int>(keysym - kKeypad0);
    }
    return keysym <= 0x7e ? virtualKeyFromCharacter(keysym) : lookUp(kKeysyms, keysym);
}

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return VK_F1 + (qtKey - Qt::Key_F1);
    }
    if (qtKey < 0) {
        return 0;
    }
    const auto key = static_cast<quint32>(qtKey);
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (key >= '0' && key <= '9') {
            return VK_NUMPAD0 + static_cast<int>(key - '0');
        }
        if (const int operation = lookUp(kKeypadCharacters, key)) {
            return operation;
        }
    }
    return key <= 0x7e ? virtualKeyFromCharacter(key) : lookUp(kQtKeys, key);
}

int ModifierSetFromQt(Qt::KeyboardModifiers modifiers) {
    return (modifiers.testFlag(Qt::AltModifier) ? ModifierAlt : 0) |
           (modifiers.testFlag(Qt::ControlModifier) ? ModifierCtrl : 0) |
           (modifiers.testFlag(Qt::ShiftModifier) ? ModifierShift : 0);
}

ScanCode ScanCodeFromKeycode(quint32 keycode) {
    // X servers on Linux number keys as the kernel's input codes plus 8, X reserving the codes
    // below 8; for the main block those kernel codes are the PC set-1 scan codes Windows
    // reports.
    constexpr quint32 kOffset = 8, kHighestKeycode = 255;
    if (keycode < kOffset || keycode > kHighestKeycode) {
        return {};
    }
    const quint32 kernelCode = keycode - kOffset;
    for (const ExtendedKey& key : kExtendedKeys) {
        if (key.kernelCode == kernelCode) {
            return key.scanCode;
        }
    }
    return {kernelCode, false};
}

quint64 KeyMessageLParam(quint32 scanCode, bool extended, bool released, int repeatCount, bool repeated) {
    const auto count = static_cast<quint64>(qBound(1, repeatCount, 0xffff));
    return count | quint64(scanCode & 0xff) << 16 | quint64(extended) << 24 |
           quint64(released || repeated) << 30 | quint64(released) << 31;
}
