#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

// Qt's own X connection, shared by every piece of the window layer (and only by it: nothing
// outside platform/x11 includes this header). Call after the
// QApplication exists (on the xcb platform); everything else here assumes it.
namespace x11 {

// False when the application does not run on X11 (then nothing of the layer works).
bool available();
xcb_connection_t* connection();
uint32_t rootWindow();
// Interned once per name and kept.
uint32_t atom(const char* name);

// Native events pass through these handlers in the order they were added; a handler that
// returns true has consumed the event. Installs the one native event filter on first use.
void addEventHandler(std::function<bool(xcb_generic_event_t*)> handler);

}  // namespace x11
