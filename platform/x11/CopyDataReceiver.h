#pragma once

// Internal to platform/x11: the receiving side of WM_COPYDATA, installed with the first
// MessageTarget. Does nothing when the application does not run on X11.
namespace x11 {
void installCopyDataReceiver();
}
