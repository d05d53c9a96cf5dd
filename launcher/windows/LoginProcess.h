#pragma once

#include "platform/WindowHandle.h"

#include <QString>

// How a main window starts the launcher that logs in one more account: its own handle and its
// tab count, both in decimal, after the "/newgm" switch. The program path goes in front.
QString LoginProcessArguments(WindowHandle mainWindow, int tabCount);

// Ends a launcher process the main window started, unless the pid has meanwhile passed to some
// other program (a process that ended unnoticed frees its pid for reuse). False when nothing
// was ended.
bool TerminateLauncherProcess(qint64 pid);
