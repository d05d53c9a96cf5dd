#include "platform/x11/Keymap.h"

#include "platform/keys.h"
#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>

namespace x11 {

namespace {

// The start of every XKB event and the fields of StateNotify that follow it, as the protocol
// lays them out; the build has no xcb-xkb. Qt selects these events on its connection for its
// own keyboard handling, so they arrive without a selection of ours.
struct XkbEvent {
    uint8_t responseType;
    uint8_t xkbType;
    uint16_t sequence;
    uint32_t time;
    uint8_t deviceId;
    uint8_t mods;
    uint8_t baseMods;
    uint8_t latchedMods;
    uint8_t lockedMods;
};
constexpr uint8_t kXkbNewKeyboardNotify = 0, kXkbMapNotify = 1, kXkbStateNotify = 2;
// Every xkb keymap puts NumLock on Mod2.
constexpr uint16_t kNumLockMask = XCB_MOD_MASK_2;

struct Keymap {
    xcb_connection_t* connection;
    xcb_key_symbols_t* symbols;
    uint8_t xkbFirstEvent;
    bool numLock;
};

Keymap* g_keymap = nullptr;

// A new layout comes as an XKB event only: the server sends no core MappingNotify to a client
// that uses XKB, as Qt's connection does. Never consumes: Qt needs these events itself.
bool handleEvent(xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(g_keymap->symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
    } else if (g_keymap->xkbFirstEvent && type == g_keymap->xkbFirstEvent) {
        XkbEvent xkb;
        std::memcpy(&xkb, event, sizeof(xkb));
        if (xkb.xkbType == kXkbNewKeyboardNotify || xkb.xkbType == kXkbMapNotify) {
            xcb_key_symbols_free(g_keymap->symbols);
            g_keymap->symbols = xcb_key_symbols_alloc(g_keymap->connection);
        } else if (xkb.xkbType == kXkbStateNotify) {
            g_keymap->numLock = xkb.lockedMods & kNumLockMask;
        }
    }
    return false;
}

uint8_t xkbFirstEvent(xcb_connection_t* c) {
    constexpr char kName[] = "XKEYBOARD";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof(kName) - 1, kName), nullptr);
    const uint8_t first = reply && reply->present ? reply->first_event : 0;
    free(reply);
    return first;
}

Keymap* keymap() {
    if (g_keymap) {
        return g_keymap;
    }
    xcb_connection_t* c = connection();
    if (!c) {
        return nullptr;
    }
    g_keymap =
        new Keymap{c, xcb_key_symbols_alloc(c), xkbFirstEvent(c), bool(serverModifierMask() & kNumLockMask)};
    addEventHandler(handleEvent);
    return g_keymap;
}

}  // namespace

void followKeymap() {
    keymap();
}

int virtualKeyOfKeycode(uint32_t keycode, bool numLock, bool shiftHeld) {
    constexpr uint32_t kLowest = 8, kHighest = 255;
    Keymap* map = keymap();
    if (!map || keycode < kLowest || keycode > kHighest) {
        return 0;
    }
    const auto key = static_cast<xcb_keycode_t>(keycode);
    const xcb_keysym_t base = xcb_key_symbols_get_keysym(map->symbols, key, 0);
    const xcb_keysym_t shifted = xcb_key_symbols_get_keysym(map->symbols, key, 1);
    const bool digit = shifted >= '0' && shifted <= '9';
    const bool keypadDigitLevel = numLock && !shiftHeld && xcb_is_keypad_key(shifted);
    return VirtualKeyFromKeysym(digit || keypadDigitLevel ? shifted : base);
}

bool numLockOn() {
    const Keymap* map = keymap();
    return map && map->numLock;
}

uint16_t serverModifierMask() {
    xcb_connection_t* c = connection();
    if (!c) {
        return 0;
    }
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr);
    const uint16_t mask = reply ? reply->mask : 0;
    free(reply);
    return mask;
}

}  // namespace x11
