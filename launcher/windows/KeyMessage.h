#pragma once

#include <QtGlobal>

class QKeyEvent;

// A key press as the keyboard message Windows would send for it, so keys typed into the
// launcher's windows and keys other windows post to them meet the same rules.
struct KeyMessage {
    quint32 message = 0;  // WM_KEYDOWN, or WM_SYSKEYDOWN for Alt (without Ctrl) and F10
    int virtualKey = 0;   // 0 for a key without a code
    quint64 lParam = 0;
    int modifiers = 0;  // the launcher's modifier set held with the key
};

KeyMessage KeyDownMessage(const QKeyEvent& event);

// A key passed on to another launcher window keeps the modifiers it went down with, in the high
// half of wParam: by the time the other process looks at the keyboard, a quick press is long
// released.
quint64 PassedOnKeyWParam(int virtualKey, int modifiers);
// A key message's virtual key, and the modifiers it went down with: those it carries, or
// `heldNow` for a message that carries none (the launcher's own, or another program's).
struct PassedOnKey {
    quint64 virtualKey = 0;
    int modifiers = 0;
};
PassedOnKey KeyOfMessage(quint64 wParam, int heldNow);

// Ctrl+D, which also types the character 4 (WM_CHAR) on top of its key message.
bool TypesFavouritesChar(const KeyMessage& key);
// Ctrl+D's character message: code 4 with the D key's scan code.
bool IsFavouritesChar(quint32 message, quint64 wParam, quint64 lParam);
