#include "platform/x11/KeyEvents.h"

#include "platform/keys.h"
#include "platform/x11/Keymap.h"

#include <QKeyEvent>

#include <xcb/xcb.h>

// On X11 Qt hands over the X keycode as the native scan code and the X state before this key
// as the native modifiers; NumLock is Mod2 in every xkb keymap.
int VirtualKeyFromKeyEvent(const QKeyEvent& event) {
    const quint32 state = event.nativeModifiers();
    if (const int virtualKey = x11::virtualKeyOfKeycode(event.nativeScanCode(), state & XCB_MOD_MASK_2,
                                                        state & XCB_MOD_MASK_SHIFT)) {
        return virtualKey;
    }
    return VirtualKeyFromQtKey(event.key(), event.modifiers());
}

quint64 KeyMessageLParamFromKeyEvent(const QKeyEvent& event) {
    const bool released = event.type() == QEvent::KeyRelease;
    const ScanCode scanCode = ScanCodeFromKeycode(event.nativeScanCode());
    return KeyMessageLParam(scanCode.code, scanCode.extended, released, 1, event.isAutoRepeat() && !released);
}
