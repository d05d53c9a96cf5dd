#pragma once

#include <QtGlobal>

// A window handle is the X11 window id: 32 bits, meaningful in every process on the display.
using WindowHandle = quint32;
