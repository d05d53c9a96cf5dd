#include "platform/x11/X11Requests.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace x11 {

bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    return ok;
}

bool sendClientMessage(xcb_connection_t* c, uint32_t destination, uint32_t window, uint32_t type,
                       const std::array<uint32_t, 5>& data, uint32_t eventMask) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) {
        event.data.data32[i] = data[i];
    }
    return succeeded(
        c, xcb_send_event_checked(c, 0, destination, eventMask, reinterpret_cast<const char*>(&event)));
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
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

}  // namespace x11
