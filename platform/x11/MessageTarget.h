#pragma once

#include <QtGlobal>

// WM_COPYDATA, the one message the launcher's processes send rather than post: its number and
// the block its lParam points to, as Windows defines them.
inline constexpr quint32 WM_COPYDATA = 0x004A;

struct CopyDataStruct {
    quint64 dwData;
    quint32 cbData;
    const void* lpData;
};

// Implemented by every window that receives messages, in the role of its message map.
// Messages arrive on the GUI thread from the event loop, one at a time, in the order they were
// posted, and never after the window is destroyed. The one exception is a WM_COPYDATA sent by
// this process itself: as on Windows, it is handled during the sending call.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // msg, wParam, lParam as Windows numbers them; the result answers a sent message.
    // For WM_COPYDATA, lParam points to a CopyDataStruct valid only during the call.
    virtual qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) = 0;

protected:
    // The first target of the process starts listening for messages from other processes, so
    // a window can receive as soon as it exists.
    MessageTarget();
};
