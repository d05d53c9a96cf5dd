#include "platform/x11/WindowMessages.h"

#include "platform/x11/CopyDataReceiver.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QWidget>

#include <atomic>
#include <cstdlib>

namespace {

// Interned here, not through x11::atom: posts come from any thread, and a function-local
// static is initialised once whichever thread gets there first.
uint32_t messageAtom() {
    static const uint32_t atom = [] {
        xcb_connection_t* c = x11::connection();
        if (!c) {
            return uint32_t{0};
        }
        constexpr char kName[] = "_VEK_MSG";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
        const uint32_t value = reply ? reply->atom : 0;
        free(reply);
        return value;
    }();
    return atom;
}

QSet<quint32> g_localOnly;

// Windows a post found alive and whose DestroyNotify this connection hears: later posts to them
// need not wait a round trip for the server's verdict, which would cost most of a post. Any
// thread posts; the GUI thread forgets a window when it goes.
QMutex g_aliveMutex;
QSet<uint32_t> g_alive;
std::atomic<bool> g_hearsDestruction = false;

bool knownAlive(uint32_t window) {
    const QMutexLocker lock(&g_aliveMutex);
    return g_alive.contains(window);
}

void forget(uint32_t window) {
    const QMutexLocker lock(&g_aliveMutex);
    g_alive.remove(window);
}

// Remembered before its destruction is selected: a window that goes in between is then
// forgotten either by its DestroyNotify or by the failed selection, never kept.
void remember(xcb_connection_t* c, uint32_t window) {
    if (!g_hearsDestruction) {
        return;
    }
    {
        const QMutexLocker lock(&g_aliveMutex);
        g_alive.insert(window);
    }
    if (!x11::selectDestroyNotify(c, window)) {
        forget(window);
    }
}

bool forgetDestroyed(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
        forget(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
    }
    // Qt and the window watchers need it too.
    return false;
}

quint64 joined(uint32_t low, uint32_t high) {
    return low | quint64{high} << 32;
}

// Queued in the widget's context: a handler may open a modal dialog, which must not run inside
// Qt's dispatch of X events, and a widget destroyed meanwhile takes the call with it.
void deliver(QWidget* widget, quint32 message, quint64 wParam, quint64 lParam) {
    if (auto* target = dynamic_cast<MessageTarget*>(widget)) {
        QMetaObject::invokeMethod(
            widget, [target, message, wParam, lParam] { target->handleMessage(message, wParam, lParam); },
            Qt::QueuedConnection);
    }
}

bool receivePosted(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (message->format != 32 || message->type != messageAtom()) {
        return false;
    }
    const uint32_t* words = message->data.data32;
    if (!g_localOnly.contains(words[0])) {
        deliver(QWidget::find(message->window), words[0], joined(words[1], words[2]),
                joined(words[3], words[4]));
    }
    return true;
}

}  // namespace

MessageTarget::MessageTarget() {
    static bool listening = false;
    if (!listening && x11::available()) {
        listening = true;
        messageAtom();
        x11::addEventHandler(receivePosted);
        x11::addEventHandler(forgetDestroyed);
        g_hearsDestruction = true;
        x11::installCopyDataReceiver();
    }
}

bool PostMessage(WindowHandle to, quint32 message, quint64 wParam, quint64 lParam) {
    xcb_connection_t* c = x11::connection();
    if (!c || to == 0 || messageAtom() == 0) {
        return false;
    }
    // Even a post to one of this process's windows travels through the server, so that it
    // keeps its place among posts from elsewhere and arrives only after this call.
    const std::array<uint32_t, 5> words{message, static_cast<uint32_t>(wParam),
                                        static_cast<uint32_t>(wParam >> 32), static_cast<uint32_t>(lParam),
                                        static_cast<uint32_t>(lParam >> 32)};
    if (knownAlive(to)) {
        x11::postClientMessage(c, to, to, messageAtom(), words);
        return true;
    }
    if (!x11::sendClientMessage(c, to, to, messageAtom(), words)) {
        return false;
    }
    remember(c, to);
    return true;
}

void PostLocalMessage(WindowHandle to, quint32 message, quint64 wParam, quint64 lParam) {
    // The lookup waits for the GUI thread, which owns the widgets; a window gone by then
    // drops the message.
    QMetaObject::invokeMethod(
        qApp,
        [to, message, wParam, lParam] {
            if (auto* target = dynamic_cast<MessageTarget*>(QWidget::find(to))) {
                target->handleMessage(message, wParam, lParam);
            }
        },
        Qt::QueuedConnection);
}

void KeepMessageLocal(quint32 message) {
    g_localOnly.insert(message);
}
