#pragma once

#include <xcb/xcb.h>

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// Requests the window layer's files share; internal to platform/x11, like X11Connection.h.
namespace x11 {

// Waits for the server's verdict on a checked request. The error, if any, is dropped: Qt would
// not report it either, and the caller's answer says enough.
bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie);

// A format-32 ClientMessage about `window`, sent to `destination`. With an empty mask the
// server hands it to whichever client created `destination`, whatever that client selected.
bool sendClientMessage(xcb_connection_t* c, uint32_t destination, uint32_t window, uint32_t type,
                       const std::array<uint32_t, 5>& data, uint32_t eventMask = XCB_EVENT_MASK_NO_EVENT);
// The same without waiting for the server: sent at once, and an error (the window gone
// meanwhile) dropped unseen rather than reported to Qt, which would print it.
void postClientMessage(xcb_connection_t* c, uint32_t destination, uint32_t window, uint32_t type,
                       const std::array<uint32_t, 5>& data);

// Adds StructureNotify to this connection's selection on the window, so that its DestroyNotify
// comes here. False when the window does not exist.
bool selectDestroyNotify(xcb_connection_t* c, uint32_t window);

struct Property {
    uint32_t type;
    QByteArray bytes;
};

// The property when it holds `type` (XCB_GET_PROPERTY_TYPE_ANY: whatever it holds) and fits in
// `maxBytes`; nothing when it is missing, of another type, larger, or the window is gone.
std::optional<Property> readProperty(xcb_connection_t* c, uint32_t window, uint32_t property, uint32_t type,
                                     uint32_t maxBytes);

// Created by this process's own connection (Qt's), whether or not a widget stands for it.
bool isOwnWindow(uint32_t window);

}  // namespace x11
