#include "platform/x11/LowLevelKeyboard.h"

#include "platform/keys.h"
#include "platform/x11/Keymap.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <QList>
#include <QPointer>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <array>

namespace {

// Every listener of the process shares one selection and one view of the held modifiers, so
// two listeners never count a key twice.
struct RawKeyboard {
    QList<LowLevelKeyboard*> listeners;
    uint8_t inputOpcode = 0;
    bool handlerAdded = false;
    // Per keycode the modifier its press holds down: with both Ctrl keys held, releasing
    // one leaves Ctrl held.
    std::array<int, 256> heldModifiers{};
};

RawKeyboard& rawKeyboard() {
    static RawKeyboard state;
    return state;
}

int trackedModifiers(const RawKeyboard& state) {
    int modifiers = 0;
    for (const int modifier : state.heldModifiers) {
        modifiers |= modifier;
    }
    return modifiers;
}

int modifierOf(int virtualKey) {
    switch (virtualKey) {
        case VK_MENU:
            return ModifierAlt;
        case VK_CONTROL:
            return ModifierCtrl;
        case VK_SHIFT:
            return ModifierShift;
        default:
            return 0;
    }
}

// Raw events carry no modifier state: Shift is the tracked one, NumLock the server's.
void handleKey(RawKeyboard& state, uint32_t keycode, bool pressed) {
    if (keycode >= state.heldModifiers.size()) {
        return;
    }
    const int modifiers = trackedModifiers(state);
    const int virtualKey = x11::virtualKeyOfKeycode(keycode, x11::numLockOn(), modifiers & ModifierShift);
    if (const int modifier = modifierOf(virtualKey)) {
        state.heldModifiers[keycode] = pressed ? modifier : 0;
    }
    if (!virtualKey) {
        return;
    }
    // A slot may delete listeners, this one or another.
    QList<QPointer<LowLevelKeyboard>> listeners;
    for (LowLevelKeyboard* listener : state.listeners) {
        listeners.append(listener);
    }
    for (const QPointer<LowLevelKeyboard>& listener : listeners) {
        if (listener && pressed) {
            emit listener->keyDown(virtualKey, modifiers);
        } else if (listener) {
            emit listener->keyUp(virtualKey, modifiers);
        }
    }
}

// Always false: the raw events are copies of keys that go on to their window anyway.
bool handleEvent(xcb_generic_event_t* event) {
    RawKeyboard& state = rawKeyboard();
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || state.listeners.isEmpty()) {
        return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    const bool pressed = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
    if (generic->extension == state.inputOpcode &&
        (pressed || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
        handleKey(state, reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event)->detail, pressed);
    }
    return false;
}

// For the master devices only: Qt keeps its own selection for all devices on the root, and
// XI2 keeps one mask per client, window and device, so selecting for all devices would
// replace Qt's.
bool selectRawKeys(xcb_connection_t* c, bool on) {
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{
        {XCB_INPUT_DEVICE_ALL_MASTER, 1},
        on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE) : 0};
    return x11::succeeded(c, xcb_input_xi_select_events_checked(c, x11::rootWindow(), 1, &selection.head));
}

bool openRawKeys(RawKeyboard& state, xcb_connection_t* c) {
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
    if (!input || !input->present) {
        return false;
    }
    state.inputOpcode = input->major_opcode;
    x11::followKeymap();
    if (!state.handlerAdded) {
        x11::addEventHandler(handleEvent);
        state.handlerAdded = true;
    }
    // Keys held from before are unknown.
    state.heldModifiers.fill(0);
    return selectRawKeys(c, true);
}

}  // namespace

LowLevelKeyboard::LowLevelKeyboard(QObject* parent) : QObject(parent) {}

LowLevelKeyboard::~LowLevelKeyboard() {
    RawKeyboard& state = rawKeyboard();
    if (state.listeners.removeOne(this) && state.listeners.isEmpty()) {
        if (xcb_connection_t* c = x11::connection()) {
            selectRawKeys(c, false);
        }
    }
}

bool LowLevelKeyboard::start() {
    RawKeyboard& state = rawKeyboard();
    if (state.listeners.contains(this)) {
        return true;
    }
    xcb_connection_t* c = x11::connection();
    if (!c || (state.listeners.isEmpty() && !openRawKeys(state, c))) {
        return false;
    }
    state.listeners.append(this);
    return true;
}

bool DesktopKeyboardAvailable() {
    xcb_connection_t* c = x11::connection();
    const xcb_query_extension_reply_t* input = c ? xcb_get_extension_data(c, &xcb_input_id) : nullptr;
    return input && input->present;
}

int CurrentModifiers() {
    const RawKeyboard& state = rawKeyboard();
    if (!state.listeners.isEmpty()) {
        return trackedModifiers(state);
    }
    // Alt is Mod1 in every xkb keymap.
    const uint16_t mask = x11::serverModifierMask();
    return (mask & XCB_MOD_MASK_1 ? ModifierAlt : 0) | (mask & XCB_MOD_MASK_CONTROL ? ModifierCtrl : 0) |
           (mask & XCB_MOD_MASK_SHIFT ? ModifierShift : 0);
}

// The library builds from its .cpp files alone, and the header's name lacks the _x11 suffix
// automoc would pair it by.
#include "moc_LowLevelKeyboard.cpp"
