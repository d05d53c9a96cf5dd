#include "platform/x11/WindowWatcher.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <QList>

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
    if (!x11::selectDestroyNotify(c, window)) {
        return false;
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
