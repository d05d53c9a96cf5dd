#include "KeyMessage.h"

#include "launcher/messages/MessageTable.h"
#include "platform/keys.h"
#include "platform/x11/KeyEvents.h"

#include <QKeyEvent>

KeyMessage KeyDownMessage(const QKeyEvent& event) {
    KeyMessage key;
    key.virtualKey = VirtualKeyFromKeyEvent(event);
    key.modifiers = ModifierSetFromQt(event.modifiers());
    key.lParam = KeyMessageLParamFromKeyEvent(event);
    // As on Windows: Alt, or a key with Alt held, is a system key unless Ctrl is held too (Ctrl+Alt
    // is how many layouts type their third characters); F10 always is.
    const bool altHeld = (key.modifiers & ModifierAlt) != 0 || key.virtualKey == VK_MENU;
    const bool systemKey = (altHeld && !(key.modifiers & ModifierCtrl)) || key.virtualKey == VK_F10;
    key.message = systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN;
    return key;
}

namespace {

constexpr quint64 kCarriesModifiers = quint64{1} << 63;
constexpr int kModifiersShift = 32;
constexpr quint64 kModifierBits = 0xFF;

}  // namespace

quint64 PassedOnKeyWParam(int virtualKey, int modifiers) {
    return static_cast<quint64>(virtualKey & 0xFFFF) | kCarriesModifiers |
           (static_cast<quint64>(modifiers) & kModifierBits) << kModifiersShift;
}

PassedOnKey KeyOfMessage(quint64 wParam, int heldNow) {
    if (!(wParam & kCarriesModifiers)) {
        return {wParam, heldNow};
    }
    return {wParam & 0xFFFF, static_cast<int>(wParam >> kModifiersShift & kModifierBits)};
}

bool TypesFavouritesChar(const KeyMessage& key) {
    return key.virtualKey == VK_D && key.modifiers == ModifierCtrl;
}

bool IsFavouritesChar(quint32 message, quint64 wParam, quint64 lParam) {
    return message == WM_CHAR && wParam == 4 && lParam >= 0x200000 && lParam <= 0x20FFFF;
}
