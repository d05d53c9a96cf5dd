#pragma once

#include <QString>

// The shell's special folders, mapped to their Linux counterparts. Each is looked up on every
// call (the environment may change, tests point HOME elsewhere) and has no trailing slash.
namespace folders {
// The user's documents folder (the XDG documents folder, ~/Documents by default).
QString documents();
// Per-user local application data: $XDG_DATA_HOME (~/.local/share).
QString localAppData();
// The user's desktop folder (the XDG desktop folder, ~/Desktop by default).
QString desktop();
// The program menu: $XDG_DATA_HOME/applications, whose sub-folders the menus read too.
QString programMenu();
// The user's Internet favourites: ~/Favorites, created when missing; empty when it cannot be.
QString favorites();
// Per-user cached data: $XDG_CACHE_HOME (~/.cache).
QString cache();
// The Flash Player's locally stored objects: ~/.macromedia/Flash_Player/#SharedObjects, where
// the player for this system keeps them; empty when the user has no home folder.
QString flashSharedObjects();
// The temporary folder: $TMPDIR or /tmp.
QString temp();
// Full path of the running program's file.
QString programFile();
}  // namespace folders
