#pragma once

#include "settings.h"

#include <QString>
#include <QStringView>

// A hotkey: the launcher's modifier set (1 Alt, 2 Ctrl, 4 Shift) and a virtual-key code;
// code 0 is no key, which never matches.
struct Hotkey {
    int modifiers = 0;
    int virtualKey = 0;
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// "modifiers,code" as stored; each number is its leading decimal digits (0 when there are
// none), and a text without "," is all modifier set with no key.
Hotkey ParseHotkey(QStringView stored);
// One of the three hotkeys from the program-folder statistics file, with its default.
Hotkey ReadHotkey(const QString& file, const ProfileKey& key);

// The three hotkeys every game window of the launcher obeys.
struct Hotkeys {
    Hotkey boss;
    Hotkey windowSwitch;
    Hotkey sound;
};
// All three as stored now in `file`, or in the program folder's file, each with its default.
Hotkeys ReadHotkeys(const QString& file);
Hotkeys ReadHotkeys();

// The key's name in hotkey texts; empty for keys without one.
QString KeyName(int virtualKey);
// "Ctrl  +  ", "Shift  +  ", "Alt  +  " for those held, in that order.
QString ModifierPrefix(int modifiers);
// "无" for no key, else "Ctrl  +  ", "Shift  +  ", "Alt  +  " as held, then the key's name.
QString HotkeyText(const Hotkey& hotkey);
// Whether a hotkey may use the key; Tab only for the window-switch key.
bool MayUseKey(int virtualKey, bool windowSwitchKey);
