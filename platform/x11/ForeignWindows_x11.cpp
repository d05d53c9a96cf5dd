/*
 * Carries out the operations on windows of any process over the connection that x11::connection()
 * gives, failing early when there is none or the handle is 0. Direct requests are sent checked, so
 * an error from the server, such as a window already gone, turns into false. Activation, keeping
 * on top, fullscreen, system drags and minimising go instead as EWMH or ICCCM client messages to
 * the root window when a manager runs, and nothing waits to see whether the manager acts on them.
 */
#include "platform/x11/ForeignWindows.h"

#include "platform/x11/WindowQueries.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <algorithm>

namespace {

// Source indication 2 ("pager"): window managers let such requests through their
// focus-stealing prevention, which would ignore an ordinary application's.
constexpr uint32_t kFromPager = 2;
constexpr uint32_t kStateRemove = 0;
constexpr uint32_t kStateAdd = 1;

// How EWMH asks the window manager to change a client.
bool askWindowManager(xcb_connection_t* c, WindowHandle window, const char* type,
                      const std::array<uint32_t, 5>& data) {
    // The manager selects substructure redirection on the root, so it receives the message there,
    // while the message's window field names the client to change.
    return x11::sendClientMessage(c, x11::rootWindow(), window, x11::atom(type), data,
                                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

bool managerSupports(xcb_connection_t* c, const char* name) {
    // 64 KiB holds 16384 atoms, far more than any manager lists.
    constexpr uint32_t kMaxSupportedBytes = 64 * 1024;
    const auto supported = x11::readProperty(c, x11::rootWindow(), x11::atom("_NET_SUPPORTED"), XCB_ATOM_ATOM,
                                             kMaxSupportedBytes);
    if (!supported) {
        return false;
    }
    const uint32_t wanted = x11::atom(name);
    const auto* atoms = reinterpret_cast<const uint32_t*>(supported->bytes.constData());
    // A missing property counts as unsupported, and the division by 4 drops a trailing partial
    // word.
    return std::find(atoms, atoms + supported->bytes.size() / 4, wanted) !=
           atoms + supported->bytes.size() / 4;
}

// _NET_WM_MOVERESIZE's numbering of the edges and corners, from the top-left clockwise.
uint32_t dragDirection(Qt::Edges edges) {
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if (edges & Qt::LeftEdge) {
        // Left wins over right when both are set: Left|Top gives 0, Right alone 3, and Bottom
        // alone, or Top|Bottom without a side, gives 1 or 5 according to Top.
        return top ? 0 : (bottom ? 6 : 7);
    }
    if (edges & Qt::RightEdge) {
        return top ? 2 : (bottom ? 4 : 3);
    }
    return top ? 1 : 5;
}

bool configure(WindowHandle window, uint16_t mask, const uint32_t* values) {
    xcb_connection_t* c = x11::connection();
    // The window is checked for 0 here, so callers pass it on unchecked.
    return c && window && x11::succeeded(c, xcb_configure_window_checked(c, window, mask, values));
}

}  // namespace

bool SetParentWindow(WindowHandle child, WindowHandle parent, QPoint pos) {
    xcb_connection_t* c = x11::connection();
    // Coordinates are cut to 16 bits, the width X gives them.
    return c && child &&
           x11::succeeded(
               c, xcb_reparent_window_checked(c, child, parent ? parent : x11::rootWindow(),
                                              static_cast<int16_t>(pos.x()), static_cast<int16_t>(pos.y())));
}

bool MoveWindow(WindowHandle window, const QRect& rect) {
    const uint32_t values[] = {static_cast<uint32_t>(rect.x()), static_cast<uint32_t>(rect.y()),
                               static_cast<uint32_t>(rect.width()), static_cast<uint32_t>(rect.height())};
    // An empty rectangle is refused before sending, since X rejects a zero width or height.
    return !rect.isEmpty() && configure(window,
                                        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                            XCB_CONFIG_WINDOW_HEIGHT,
                                        values);
}

bool ShowWindow(WindowHandle window, bool show) {
    xcb_connection_t* c = x11::connection();
    return c && window &&
           x11::succeeded(c, show ? xcb_map_window_checked(c, window) : xcb_unmap_window_checked(c, window));
}

bool RaiseWindow(WindowHandle window) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    return configure(window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

bool ActivateWindow(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !IsWindow(window)) {
        return false;
    }
    if (HasWindowManager()) {
        return askWindowManager(c, window, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
    }
    // Without a manager the window is raised before it takes the focus, and the focus is not tried
    // when the raise fails.
    return RaiseWindow(window) && SetFocusWindow(window);
}

bool SetFocusWindow(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    // With PARENT as the revert target, the focus falls to the window's parent when it is
    // unmapped.
    return c && window &&
           x11::succeeded(c,
                          xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
}

bool SetTopmost(WindowHandle window, bool on) {
    xcb_connection_t* c = x11::connection();
    if (!c || !IsWindow(window)) {
        return false;
    }
    if (HasWindowManager()) {
        // The EWMH layout: action, first state, no second state, then the source.
        return askWindowManager(
            c, window, "_NET_WM_STATE",
            {on ? kStateAdd : kStateRemove, x11::atom("_NET_WM_STATE_ABOVE"), 0, kFromPager, 0});
    }
    // Nothing keeps a window above the others without a manager; raising now is the most
    // that can be done.
    return !on || RaiseWindow(window);
}

bool SetFullscreen(WindowHandle window, bool on) {
    xcb_connection_t* c = x11::connection();
    return c && IsWindow(window) && HasWindowManager() &&
           askWindowManager(
               c, window, "_NET_WM_STATE",
               {on ? kStateAdd : kStateRemove, x11::atom("_NET_WM_STATE_FULLSCREEN"), 0, kFromPager, 0});
}

bool StartSystemDrag(WindowHandle window, QPoint pressedAt, Qt::Edges edges) {
    // EWMH numbers a plain move 8, after the eight edge and corner directions.
    constexpr uint32_t kMove = 8;
    constexpr uint32_t kLeftButton = 1;
    constexpr uint32_t kFromApplication = 1;
    xcb_connection_t* c = x11::connection();
    // Support is checked first so that the pointer grab is not given up to a manager that will not
    // take the drag.
    if (!c || !IsWindow(window) || !HasWindowManager() || !managerSupports(c, "_NET_WM_MOVERESIZE")) {
        return false;
    }
    // The manager's own grab fails while the press's implicit grab is this client's.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    return askWindowManager(c, window, "_NET_WM_MOVERESIZE",
                            {static_cast<uint32_t>(pressedAt.x()), static_cast<uint32_t>(pressedAt.y()),
                             edges ? dragDirection(edges) : kMove, kLeftButton, kFromApplication});
}

bool IconifyWindow(WindowHandle window) {
    constexpr uint32_t kIconicState = 3;
    xcb_connection_t* c = x11::connection();
    // The ICCCM request, which every window manager honours for any client's window.
    return c && IsWindow(window) && HasWindowManager() &&
           askWindowManager(c, window, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
}
