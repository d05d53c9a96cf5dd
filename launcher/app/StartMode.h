#pragma once

#include "platform/WindowHandle.h"

#include <QStringList>

// The role of a launcher process, decided once from its first argument. The update decision
// compares these numerically, so the values are fixed.
enum StartMode : int {
    SM_OTHER = -1,
    SM_PORTAL = 1,
    SM_SHORTCUT = 2,
    SM_NORMAL = 3,
    SM_UNINSTALL = 4,
    SM_INSTALLED = 5,
    SM_NEW_GAME = 6,
    SM_GAME_HALL = 7,
    SM_BROWSER_CHILD = 8,
};

// In a login or page process: the main game window that started it. Null in every other role,
// and also when the handle argument is missing, too long or not a number.
extern WindowHandle g_hOwnerWnd;

// Decides the role from `arguments` (the program first, as main() receives them) and, for
// "/newgm" and "/gmhall", stores the owner window handle of the second argument.
StartMode ParseStartMode(const QStringList& arguments);

// The roles that show the publisher's pages for a main game window: its login and page processes.
constexpr bool ShowsPages(StartMode mode) {
    return mode == SM_NEW_GAME || mode == SM_GAME_HALL;
}
