/*
 * Gives the window layer Qt's xcb connection, the first screen's root window and cached atoms,
 * looking the connection up through Qt's X11 native interface on each call. The first call that
 * finds a connection installs a single native event filter. It passes each xcb event to the
 * registered handlers in order, and a flush is hooked to run before the event loop blocks.
 * g_filter and g_atoms are process-wide; the filter is created once and kept.
 */
#include "platform/x11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QList>

#include <xcb/xcb.h>

namespace x11 {

namespace {

class EventFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // Only xcb events reach the handlers; events of any other type go straight on to Qt.
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The first handler that returns true stops the rest and takes the event away from Qt.
        for (const auto& handler : handlers) {
            if (handler(event)) {
                return true;
            }
        }
        return false;
    }
    QList<std::function<bool(xcb_generic_event_t*)>> handlers;
};

EventFilter* g_filter = nullptr;
QHash<QByteArray, uint32_t> g_atoms;

QNativeInterface::QX11Application* nativeApplication() {
    // Null before a QGuiApplication exists or when it runs on a platform other than X11.
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// The filter, and the flush before the event loop sleeps: requests made from timers or
// posted calls would otherwise wait in libxcb's buffer until other X traffic flushes them.
void installOnce(xcb_connection_t* c) {
    if (g_filter) {
        return;
    }
    g_filter = new EventFilter;
    QCoreApplication::instance()->installNativeEventFilter(g_filter);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [c] { xcb_flush(c); });
}

}  // namespace

bool available() {
    return nativeApplication() != nullptr;
}

xcb_connection_t* connection() {
    auto* application = nativeApplication();
    xcb_connection_t* c = application ? application->connection() : nullptr;
    if (c) {
        // Called on every lookup, but it returns at once after the first install.
        installOnce(c);
    }
    return c;
}

uint32_t rootWindow() {
    xcb_connection_t* c = connection();
    if (!c) {
        return 0;
    }
    // Only the first screen's root is used.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

uint32_t atom(const char* name) {
    const QByteArray key(name);
    // A cached name is answered without a round trip to the server.
    if (const auto found = g_atoms.constFind(key); found != g_atoms.constEnd()) {
        return *found;
    }
    xcb_connection_t* c = connection();
    if (!c) {
        return 0;
    }
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(key.size()), key.constData()), nullptr);
    const uint32_t value = reply ? reply->atom : 0;
    free(reply);
    // A failed intern gives 0, which is not cached, so the next call tries again.
    if (value) {
        g_atoms.insert(key, value);
    }
    return value;
}

void addEventHandler(std::function<bool(xcb_generic_event_t*)> handler) {
    if (connection()) {
        // connection() has installed the filter by now, so g_filter is set. Without a connection
        // the handler is dropped.
        g_filter->handlers.append(std::move(handler));
    }
}

}  // namespace x11
