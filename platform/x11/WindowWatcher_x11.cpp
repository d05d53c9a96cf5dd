#include "platform/x11/WindowWatcher.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <QList>

#include <cstdlib>

namespace {

QList<WindowWatcher*> g_watchers;

}  // namespace

WindowWatcher::WindowWatcher(QObject* parent) : QObject(parent) {
    static bool listening = false;
    if (!listening && x11::available()) {
        listening = true;
        // Never consumes the event: Qt needs the DestroyNotify of its own windows.
        x11::addEventHandler([](xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
                windowDestroyed(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            }
            return false;
        });
    }
    g_watchers.append(this);
}

WindowWatcher::~WindowWatcher() {
    g_watchers.removeOne(this);
}

bool WindowWatcher::watch(WindowHandle window) {
    xcb_connection_t* c = x11::connection();
    if (!c || window == 0) {
        return false;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes) {
        return false;
    }
    const uint32_t mask = attributes->your_event_mask;
    free(attributes);
    // Setting the mask replaces this connection's whole selection on the window, and Qt's
    // own windows carry Qt's selection (which already has StructureNotify): add, never replace.
    if (!(mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        const uint32_t wanted = mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (!x11::succeeded(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &wanted))) {
            return false;
        }
    }
    m_windows.insert(window);
    return true;
}

void WindowWatcher::windowDestroyed(WindowHandle window) {
    for (WindowWatcher* watcher : std::as_const(g_watchers)) {
        if (watcher->m_windows.remove(window)) {
            // Queued: whoever listens may quit or open a dialog, which must not happen inside
            // Qt's dispatch of X events.
            QMetaObject::invokeMethod(
                watcher, [watcher, window] { emit watcher->destroyed(window); }, Qt::QueuedConnection);
        }
    }
}

#include "moc_WindowWatcher.cpp"
