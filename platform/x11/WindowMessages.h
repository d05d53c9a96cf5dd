#pragma once

#include "platform/WindowHandle.h"
#include "platform/x11/MessageTarget.h"

#include <QByteArray>

// Posts a message to a window of this or another process. It reaches the window's
// MessageTarget later, never during this call, even for the caller's own windows, so posts
// keep their order. False when the window does not exist; nothing else is reported. A window
// that went a moment ago, before this process heard of it, may still take a post that then
// goes nowhere, as a window may go while a message is on its way to it.
// Callable from any thread once the GUI thread has used the layer (a MessageTarget exists).
bool PostMessage(WindowHandle to, quint32 message, quint64 wParam, quint64 lParam);

// For messages whose lParam points into this process: delivered only within it, like a post,
// to whichever window holds the handle when the GUI thread gets to it. Callable from any thread.
void PostLocalMessage(WindowHandle to, quint32 message, quint64 wParam, quint64 lParam);
// This message number is dropped when it arrives from outside: a ClientMessage does not say
// who sent it, and another process's pointer means nothing here. GUI thread.
void KeepMessageLocal(quint32 message);

inline constexpr qsizetype kMaxCopyDataBytes = 1 << 20;

// Sends WM_COPYDATA and waits for the answer, as SendMessage does: the target's handleMessage
// sees a CopyDataStruct over `bytes` and its result comes back. 0 when the window is gone or
// goes while waiting, when no answer comes within `timeoutMs`, when `bytes` exceed
// kMaxCopyDataBytes, or when the target answers 0. GUI thread. The wait serves no events,
// so two processes sending to each other at the same time both time out.
qint64 SendCopyData(WindowHandle to, quint64 dwData, const QByteArray& bytes, int timeoutMs);
