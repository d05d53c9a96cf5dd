#include "KeyMessage.h"

#include "MessageTable.h"
#include "platform/keys.h"
#include "platform/x11/KeyEvents.h"

#include <QKeyEvent>

KeyMessage KeyDownMessage(const QKeyEvent& event) {
    KeyMessage key;
    key.virtualKey = VirtualKeyFromKeyEvent(event);
    key.modifiers = ModifierSetFromQt(event.modifiers());
    key.lParam = KeyMessageLParamFromKeyEvent(event);
    const bool systemKey = (key.modifiers & ModifierAlt) != 0 || key.virtualKey == VK_F10;
    key.message = systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN;
    return key;
}

bool TypesFavouritesChar(const KeyMessage& key) {
    return key.virtualKey == VK_D && key.modifiers == ModifierCtrl;
}

bool IsFavouritesChar(quint32 message, quint64 wParam, quint64 lParam) {
    return message == WM_CHAR && wParam == 4 && lParam >= 0x200000 && lParam <= 0x20FFFF;
}
