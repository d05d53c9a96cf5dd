/*
 * Turns one key press into a field's shown text and held code, and turns that text and code back
 * into a Hotkey. CaptureKey builds the text that HotkeyOfText later parses, so an incomplete
 * prefix ends in a space and a cleared field reads "无".
 */
#include "HotkeyCapture.h"

#include "launcher/messages/MessageTable.h"
#include "platform/keys.h"

namespace {

const QString kNoKey = QStringLiteral("无");

int modifierOfKey(int virtualKey) {
    switch (virtualKey) {
        case VK_CONTROL:
            return ModifierCtrl;
        case VK_SHIFT:
            return ModifierShift;
        case VK_MENU:
            return ModifierAlt;
        default:
            return ModifierNone;
    }
}

bool clearsField(HotkeyField field, int virtualKey) {
    switch (virtualKey) {
        case VK_BACK:
        case VK_DELETE:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        case VK_F12:
            return field != HotkeyField::WindowSwitch;
        default:
            return false;
    }
}

}  // namespace

bool IsCapturedKeyMessage(quint32 message, int virtualKey) {
    // Of the system key presses, only F10 and Alt itself are captured; Alt with another key is
    // not.
    return message == WM_KEYDOWN ||
           (message == WM_SYSKEYDOWN && (virtualKey == VK_F10 || virtualKey == VK_MENU));
}

CapturedKey CaptureKey(HotkeyField field, int virtualKey, int modifiers, int heldKey) {
    if (clearsField(field, virtualKey)) {
        // Keeps heldKey; the "无" text alone makes HotkeyOfText store code 0.
        return {kNoKey, heldKey};
    }
    // A modifier key counts as held the moment it goes down.
    const QString prefix = ModifierPrefix(modifiers | modifierOfKey(virtualKey));
    if (!MayUseKey(virtualKey, field == HotkeyField::WindowSwitch)) {
        // For a refused key, the text is only the prefix, ending in a space, which marks the field
        // as incomplete.
        return {prefix, heldKey};
    }
    return {prefix + KeyName(virtualKey), virtualKey};
}

std::optional<Hotkey> HotkeyOfText(const QString& text, int heldKey) {
    if (text.isEmpty() || text.endsWith(u' ')) {
        return std::nullopt;
    }
    int modifiers = ModifierNone;
    if (text.contains(QStringLiteral("Shift"))) {
        modifiers |= ModifierShift;
    }
    if (text.contains(QStringLiteral("Ctrl"))) {
        modifiers |= ModifierCtrl;
    }
    if (text.contains(QStringLiteral("Alt"))) {
        modifiers |= ModifierAlt;
    }
    // Modifiers come from the names in the text; for example, "Ctrl  +  Shift  +  X" gives
    // Ctrl|Shift with heldKey.
    return Hotkey{modifiers, text.contains(kNoKey) ? 0 : heldKey};
}

bool HotkeyTextsConflict(const QString& boss, const QString& windowSwitch, const QString& sound) {
    return boss == windowSwitch || boss == sound || windowSwitch == sound;
}
