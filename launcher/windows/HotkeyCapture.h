#pragma once

#include "Hotkey.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// How the settings dialog turns key presses into hotkeys, and its fields' texts back into
// stored values.

enum class HotkeyField { Boss, WindowSwitch, Sound };

// Key-downs are captured; of the system keys only F10 and Alt itself, since Alt with another
// key belongs to the desktop's menus.
bool IsCapturedKeyMessage(quint32 message, int virtualKey);

// What a field shows after a captured key, and the key code it then holds: an unusable key
// leaves only the modifiers shown and the held code as it was.
struct CapturedKey {
    QString text;
    int virtualKey = 0;
};
CapturedKey CaptureKey(HotkeyField field, int virtualKey, int modifiers, int heldKey);

// The hotkey a field's text stands for, with the code the field holds; none for a text that is
// empty or ends in a space (modifiers without a key), which keeps the stored hotkey.
std::optional<Hotkey> HotkeyOfText(const QString& text, int heldKey);

// Any two of the three texts alike; two fields without a key ("无") are alike too.
bool HotkeyTextsConflict(const QString& boss, const QString& windowSwitch, const QString& sound);
