/*
 * Wraps the xcb requests the window layer shares and turns each reply or error into a bool or an
 * optional. Requests sent with the checked variants either wait for the server's verdict through
 * succeeded or have their reply discarded, so any error is handled or dropped here. Every reply is
 * freed before returning.
 */
#include "platform/x11/X11Requests.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace x11 {

bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    // Blocks for a round trip; a null error means the request succeeded.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    return ok;
}

namespace {

xcb_client_message_event_t clientMessage(uint32_t window, uint32_t type,
                                         const std::array<uint32_t, 5>& data) {
    // Zero-initialised so that fields not set below, such as the sequence number, go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 matches the data32 words filled below; all five words are always sent.
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) {
        event.data.data32[i] = data[i];
    }
    return event;
}

}  // namespace

bool sendClientMessage(xcb_connection_t* c, uint32_t destination, uint32_t window, uint32_t type,
                       const std::array<uint32_t, 5>& data, uint32_t eventMask) {
    const xcb_client_message_event_t event = clientMessage(window, type, data);
    return succeeded(
        c, xcb_send_event_checked(c, 0, destination, eventMask, reinterpret_cast<const char*>(&event)));
}

void postClientMessage(xcb_connection_t* c, uint32_t destination, uint32_t window, uint32_t type,
                       const std::array<uint32_t, 5>& data) {
    const xcb_client_message_event_t event = clientMessage(window, type, data);
    // Checked, so that an error comes back as this request's reply, which is then thrown away.
    const xcb_void_cookie_t cookie = xcb_send_event_checked(c, 0, destination, XCB_EVENT_MASK_NO_EVENT,
                                                            reinterpret_cast<const char*>(&event));
    // Tells xcb the answer is unwanted, so an error for this request is thrown away instead of
    // being queued for Qt.
    xcb_discard_reply(c, cookie.sequence);
    // Sends the request now instead of leaving it until the event loop's next flush.
    xcb_flush(c);
}

bool selectDestroyNotify(xcb_connection_t* c, uint32_t window) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes) {
        return false;
    }
    // your_event_mask is this connection's selection only; other clients' selections are separate
    // and untouched.
    const uint32_t mask = attributes->your_event_mask;
    free(attributes);
    // Setting the mask replaces this connection's whole selection on the window, and Qt's
    // own windows carry Qt's selection (which already has StructureNotify): add, never replace.
    if (mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY) {
        return true;
    }
    const uint32_t wanted = mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    return succeeded(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &wanted));
}

std::optional<Property> readProperty(xcb_connection_t* c, uint32_t window, uint32_t property, uint32_t type,
                                     uint32_t maxBytes) {
    // Asking for one 32-bit unit more than allowed tells a larger property by its bytes_after.
    const uint32_t units = maxBytes / 4 + 1;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, units), nullptr);
    if (!reply) {
        return std::nullopt;
    }
    std::optional<Property> value;
    const int length = xcb_get_property_value_length(reply);
    const bool wanted =
        reply->type != XCB_ATOM_NONE && (type == XCB_GET_PROPERTY_TYPE_ANY || reply->type == type);
    if (wanted && reply->bytes_after == 0 && static_cast<uint32_t>(length) <= maxBytes) {
        value = Property{reply->type,
                         QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length)};
    }
    free(reply);
    return value;
}

bool isOwnWindow(uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == 0) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server issues this client's ids as resource_id_base plus bits inside resource_id_mask.
    // Clearing those bits and finding the base means the id is one of this connection's.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

}  // namespace x11
