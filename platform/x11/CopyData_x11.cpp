#include "platform/x11/CopyDataReceiver.h"
#include "platform/x11/WindowMessages.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Requests.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QWidget>
#include <QtEndian>

#include <poll.h>

#include <cstdlib>
#include <optional>

// WM_COPYDATA travels like a selection transfer: the bytes wait in a property of a window the
// sender creates for the call, a ClientMessage tells the target where, and the answer comes
// back to that window in another ClientMessage.
//   request (to the target):  [reply window, bytes property, cookie, dwData low, dwData high]
//   property: cookie (4 bytes, little-endian), then the bytes
//   answer (to the reply window): [cookie, result low, result high]
// The cookie is random and repeated in the property because window ids are recycled: the next
// call's private connection often gets the same ids, so a request that waited in a hung target's
// queue can name the reply window of a later call.

namespace {

constexpr char kRequestAtom[] = "_VEK_COPYDATA";
constexpr char kBytesAtom[] = "_VEK_COPYDATA_BYTES";
constexpr char kReplyAtom[] = "_VEK_COPYDATA_REPLY";
constexpr qsizetype kCookieBytes = 4;

quint64 joined(uint32_t low, uint32_t high) {
    return low | quint64{high} << 32;
}

qint64 callTarget(MessageTarget* target, quint64 dwData, const QByteArray& bytes) {
    const CopyDataStruct data{dwData, static_cast<quint32>(bytes.size()), bytes.constData()};
    return target->handleMessage(WM_COPYDATA, 0, reinterpret_cast<quintptr>(&data));
}

// --- sending ---

struct Call {
    xcb_connection_t* c;
    xcb_window_t target;
    xcb_window_t replyWindow;
    uint32_t replyAtom;
    uint32_t cookie;
};

// The answer, 0 for a destroyed target; nothing for events that do not settle the call.
std::optional<qint64> outcome(const Call& call, const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const uint32_t* words = message->data.data32;
            if (message->window == call.replyWindow && message->type == call.replyAtom &&
                words[0] == call.cookie) {
                return static_cast<qint64>(joined(words[1], words[2]));
            }
            return std::nullopt;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == call.target) {
                return 0;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

qint64 awaitAnswer(const Call& call, QDeadlineTimer deadline) {
    const int fd = xcb_get_file_descriptor(call.c);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(call.c)) {
            const std::optional<qint64> result = outcome(call, event);
            free(event);
            if (result) {
                return *result;
            }
        }
        const qint64 remaining = deadline.remainingTime();
        if (xcb_connection_has_error(call.c) || remaining == 0) {
            return 0;
        }
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, static_cast<int>(remaining));
    }
}

// On a connection of its own: waiting on Qt's would mean waiting inside Qt's event handling,
// and the reply window with its property goes with the connection, whatever happens.
qint64 sendOverX(WindowHandle to, quint64 dwData, const QByteArray& bytes, QDeadlineTimer deadline) {
    const uint32_t requestAtom = x11::atom(kRequestAtom);
    const uint32_t bytesAtom = x11::atom(kBytesAtom);
    const uint32_t replyAtom = x11::atom(kReplyAtom);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c) || requestAtom == 0 || bytesAtom == 0 || replyAtom == 0) {
        return 0;
    }
    const Call call{c, to, xcb_generate_id(c), replyAtom, QRandomGenerator::global()->generate()};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_create_window(c, 0, call.replyWindow, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    QByteArray property(kCookieBytes, Qt::Uninitialized);
    qToLittleEndian(call.cookie, property.data());
    property += bytes;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, call.replyWindow, bytesAtom, XCB_ATOM_CARDINAL, 8,
                        static_cast<uint32_t>(property.size()), property.constData());
    // This connection's own selection on the target tells of its destruction while waiting;
    // it touches no other client's selection.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (!x11::succeeded(c, xcb_change_window_attributes_checked(c, to, XCB_CW_EVENT_MASK, &mask)) ||
        !x11::sendClientMessage(c, to, to, requestAtom,
                                {call.replyWindow, bytesAtom, call.cookie, static_cast<uint32_t>(dwData),
                                 static_cast<uint32_t>(dwData >> 32)})) {
        return 0;
    }
    return awaitAnswer(call, deadline);
}

// --- receiving ---

void answer(xcb_window_t replyWindow, uint32_t cookie, qint64 result) {
    // The sender may have given up and taken its window along: the error is dropped.
    if (xcb_connection_t* c = x11::connection()) {
        const auto value = static_cast<quint64>(result);
        x11::sendClientMessage(
            c, replyWindow, replyWindow, x11::atom(kReplyAtom),
            {cookie, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), 0, 0});
    }
}

bool receiveCopyData(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (message->format != 32 || message->type != x11::atom(kRequestAtom)) {
        return false;
    }
    const uint32_t* words = message->data.data32;
    const xcb_window_t replyWindow = words[0];
    const uint32_t cookie = words[2];
    const quint64 dwData = joined(words[3], words[4]);
    QWidget* widget = QWidget::find(message->window);
    auto* target = dynamic_cast<MessageTarget*>(widget);
    // Read now: once the sender times out, its window and the bytes are gone. Only our own
    // property name is read, whatever window a forged request names; it goes with the
    // sender's window, so it is left in place.
    std::optional<x11::Property> property;
    if (target && words[1] == x11::atom(kBytesAtom)) {
        property = x11::readProperty(x11::connection(), replyWindow, words[1], XCB_ATOM_CARDINAL,
                                     kCookieBytes + kMaxCopyDataBytes);
    }
    if (!property || property->bytes.size() < kCookieBytes ||
        qFromLittleEndian<uint32_t>(property->bytes.constData()) != cookie) {
        answer(replyWindow, cookie, 0);
        return true;
    }
    QMetaObject::invokeMethod(
        widget,
        [target, replyWindow, cookie, dwData, payload = property->bytes.mid(kCookieBytes)] {
            answer(replyWindow, cookie, callTarget(target, dwData, payload));
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace

qint64 SendCopyData(WindowHandle to, quint64 dwData, const QByteArray& bytes, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    if (to == 0 || bytes.size() > kMaxCopyDataBytes || !x11::available()) {
        return 0;
    }
    // This process's own window answers at once, as SendMessage within a thread does; waiting
    // would block the very loop that has to answer.
    if (x11::isOwnWindow(to)) {
        auto* target = dynamic_cast<MessageTarget*>(QWidget::find(to));
        return target ? callTarget(target, dwData, bytes) : 0;
    }
    return sendOverX(to, dwData, bytes, deadline);
}

namespace x11 {

void installCopyDataReceiver() {
    if (available()) {
        atom(kRequestAtom);
        atom(kBytesAtom);
        atom(kReplyAtom);
        addEventHandler(receiveCopyData);
    }
}

}  // namespace x11
