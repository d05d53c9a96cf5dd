#pragma once

#include <cstdint>

// The display's keyboard map, kept current through layout changes, and what Windows would call
// each key. Shared by the desktop-wide listener and the key events of the process's own
// windows, so both name a key alike. Internal to platform/x11; needs the X connection.
namespace x11 {

// Starts following the keymap and NumLock now; otherwise the first lookup does. A listener
// calls it on start, so that NumLock's state is not read only when its first keys are long
// queued.
void followKeymap();

// 0 for a key without a virtual-key code, and without an X connection. A key is named by its
// levels, not by what the modifiers made of it, as Windows names keys: letters by the
// upper-case letter, AZERTY's '&' key by its digit, F10 by F10 even with Ctrl+Alt held (X makes
// that a VT switch). NumLock moves the keypad to its digits and Shift takes it back, as on
// Windows.
int virtualKeyOfKeycode(uint32_t keycode, bool numLock, bool shiftHeld);

// NumLock as the server has it. The server's state events keep it, not the Num_Lock key: xkb
// unlocks on the key's release, and a program can type keys in between.
bool numLockOn();

// The server's modifier mask now (core masks, locks included); 0 without a connection.
uint16_t serverModifierMask();

}  // namespace x11
