/*
 * Answers questions about any client's X windows with synchronous xcb requests on the connection
 * from x11::connection(). Top-level windows are the root's children, and clientOf descends from
 * each one through window-manager frames to the window carrying WM_STATE. Class, title, transient
 * owner and pid are read from that client window through x11::readProperty. Every public function
 * returns an empty, zero or false answer when there is no X connection, and those taking a handle
 * do the same when it is 0. Every xcb reply is freed once read.
 */
#include "platform/x11/WindowQueries.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Upper bound for text properties: readProperty rejects a longer value outright rather than
// truncating it.
constexpr uint32_t kMaxTextBytes = 4096;

// A zero handle gives null without asking the server; otherwise the reply, null when the window
// does not exist. The caller frees it.
xcb_get_window_attributes_reply_t* attributesOf(xcb_connection_t* c, WindowHandle window) {
    return window ? xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)
                  : nullptr;
}

// Bottom to top, as the server stacks them.
QList<xcb_window_t> childrenOf(xcb_connection_t* c, xcb_window_t window) {
    // Stays empty when the query fails, for instance because the window is gone.
    QList<xcb_window_t> children;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
        const xcb_window_t* first = xcb_query_tree_children(tree);
        children = QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return children;
}

bool hasProperty(xcb_connection_t* c, xcb_window_t window, uint32_t property) {
    // Only whether the property exists matters, so any type is accepted; one longer than
    // kMaxTextBytes reads as absent.
    return x11::readProperty(c, window, property, XCB_GET_PROPERTY_TYPE_ANY, kMaxTextBytes).has_value();
}

// A reparenting window manager wraps each client in frames; the client is the window that
// carries WM_STATE. A window without one anywhere (no manager, or never mapped) is its own client.
xcb_window_t clientOf(xcb_connection_t* c, xcb_window_t topLevel) {
    const uint32_t wmState = x11::atom("WM_STATE");
    QList<xcb_window_t> level{topLevel};
    // Breadth-first over at most four levels: the top-level itself and three levels below it. Each
    // level is scanned in full before the next, so the shallowest WM_STATE window wins, and among
    // siblings the lowest in stacking order wins.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<xcb_window_t> below;
        for (const xcb_window_t window : std::as_const(level)) {
            if (hasProperty(c, window, wmState)) {
                return window;
            }
            below += childrenOf(c, window);
        }
        level = below;
    }
    return topLevel;
}

// "instance\0class\0"
QByteArray classOf(xcb_connection_t* c, xcb_window_t window) {
    const auto property = x11::readProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kMaxTextBytes);
    if (!property) {
        return {};
    }
    // For example, the bytes "xterm\0XTerm\0" split into "xterm", "XTerm" and an empty part, so
    // the class is "XTerm". A value with no NUL gives one part and an empty class.
    const QList<QByteArray> parts = property->bytes.split('\0');
    return parts.size() > 1 ? parts[1] : QByteArray();
}

QString titleOf(xcb_connection_t* c, xcb_window_t window) {
    const uint32_t utf8 = x11::atom("UTF8_STRING");
    // _NET_WM_NAME counts only when typed UTF8_STRING; otherwise WM_NAME of any type is used.
    if (const auto name = x11::readProperty(c, window, x11::atom("_NET_WM_NAME"), utf8, kMaxTextBytes)) {
        return QString::fromUtf8(name->bytes);
    }
    const auto name =
        x11::readProperty(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kMaxTextBytes);
    if (!name) {
        return QString();
    }
    // STRING is Latin-1; compound text is read as such too, which holds for its ASCII part.
    return name->type == utf8 ? QString::fromUtf8(name->bytes) : QString::fromLatin1(name->bytes);
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t window, const char* name) {
    // A limit of 4 bytes admits a single window id: readProperty rejects longer lists, and the
    // size test rejects an empty value.
    const auto property = x11::readProperty(c, window, x11::atom(name), XCB_ATOM_WINDOW, 4);
    if (!property || property->bytes.size() != 4) {
        return std::nullopt;
    }
    xcb_window_t value;
    memcpy(&value, property->bytes.constData(), sizeof value);
    return value;
}

}  // namespace

// Existence means the server answered GetWindowAttributes; a zero handle never counts.
bool IsWindow(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c) {
        return false;
    }
    xcb_get_window_attributes_reply_t* attributes = attributesOf(c, window);
    const bool exists = attributes != nullptr;
    free(attributes);
    return exists;
}

// The results are client windows, not the frames around them. A window without WM_TRANSIENT_FOR
// yields nullopt, which never equals owner.
QList<WindowHandle> OwnedWindows(WindowHandle owner) {
    QList<WindowHandle> owned;
    xcb_connection_t* c = x11::connection();
    if (!c || owner == 0) {
        return owned;
    }
    for (const xcb_window_t topLevel : childrenOf(c, x11::rootWindow())) {
        const xcb_window_t client = clientOf(c, topLevel);
        if (windowProperty(c, client, "WM_TRANSIENT_FOR") == owner) {
            owned.append(client);
        }
    }
    return owned;
}

bool HasChildWindows(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    // Only direct children count, and a failed query reads as no children.
    return c && window != 0 && !childrenOf(c, window).isEmpty();
}

qint64 WindowProcess(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c || window == 0) {
        return 0;
    }
    // Reads the pid the client put on its own window: exactly one CARDINAL, else 0.
    const auto property = x11::readProperty(c, window, x11::atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4);
    if (!property || property->bytes.size() != 4) {
        return 0;
    }
    uint32_t pid;
    memcpy(&pid, property->bytes.constData(), sizeof pid);
    // The unsigned 32-bit value is widened, so the result is never negative.
    return pid;
}

// A null className or title matches anything; an empty but non-null one matches only an empty
// value.
QList<WindowHandle> FindWindows(const QByteArray& className, const QString& title, int max) {
    QList<WindowHandle> found;
    xcb_connection_t* c = x11::connection();
    if (!c) {
        return found;
    }
    const QList<xcb_window_t> topLevels = childrenOf(c, x11::rootWindow());
    // Walks from the top of the stack downward, so the first max matches are the highest-stacked
    // windows. If max is 0 or less, nothing is returned.
    for (auto it = topLevels.crbegin(); it != topLevels.crend() && found.size() < max; ++it) {
        const xcb_window_t client = clientOf(c, *it);
        if ((className.isNull() || classOf(c, client) == className) &&
            (title.isNull() || titleOf(c, client) == title)) {
            found.append(client);
        }
    }
    return found;
}

QRect WindowRect(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c || window == 0) {
        return {};
    }
    // Width and height are the window's own, without its border width. The position comes from
    // translating its origin to root coordinates.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, x11::rootWindow(), 0, 0), nullptr);
    QRect rect;
    // Either request failing leaves a null QRect.
    if (geometry && origin) {
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    free(geometry);
    free(origin);
    return rect;
}

bool IsWindowMapped(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c) {
        return false;
    }
    xcb_get_window_attributes_reply_t* attributes = attributesOf(c, window);
    // Viewable and unviewable both count as mapped, so a mapped window inside an unmapped parent
    // reads true.
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    return mapped;
}

bool HasWindowManager() {
    xcb_connection_t* c = x11::connection();
    if (!c) {
        return false;
    }
    // The manager names a window of its own on the root, and that window names itself: a
    // manager that died leaves the first without the second.
    const auto check = windowProperty(c, x11::rootWindow(), "_NET_SUPPORTING_WM_CHECK");
    // If the named window no longer exists, the second read gives nullopt and the comparison
    // fails.
    return check && windowProperty(c, *check, "_NET_SUPPORTING_WM_CHECK") == check;
}
