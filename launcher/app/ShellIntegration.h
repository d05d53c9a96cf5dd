#pragma once

#include "platform/process.h"

#include <QString>

// The launcher's entries in the desktop: the "vekvantor" URL protocol, the desktop and menu
// shortcuts, their removal on uninstall, ending every running copy and starting a new one.
// Shortcuts are desktop entries: `<name>.desktop` in their folder.

// The protocol's handler entry "vekvantor.desktop" in the program menu, named "Vantor Vektra",
// running this program with the address, made the default handler of "vekvantor:" addresses.
// True when every step worked and the default reads back as ours.
bool RegisterUrlProtocol();

// Deletes the shortcuts of the older naming and writes the current three for this program:
// "Vektra" on the desktop (and none left on the profile's own desktop), "Vektra" and "卸载Vektra"
// in the menu folder "登录器". A shortcut whose target file is missing is not written.
void RefreshShortcuts();

// A shortcut at `linkPath` to `target` with `arguments` (split as a command line), working in
// the target's folder, with `iconFile` (empty: the target) and `description` (empty: none). The
// icon index has no meaning for icon files. True when the entry was saved.
bool CreateShortcut(const QString& linkPath, const QString& target, const QString& arguments,
                    const QString& iconFile, int iconIndex, const QString& description);

// Delete `<name>.desktop` from the desktop or from a menu sub-folder; true when a file went.
bool DeleteDesktopShortcut(const QString& name);
bool DeleteMenuShortcut(const QString& name, const QString& menuFolder);

// The uninstall clean-up: the protocol's handler entry and its default registration, and the
// launcher's machine key. The shortcuts stay, as they always have.
void RemoveRegistration();

// Ends every process running `programPath` (SIGKILL), then the calling process itself, with
// status 0, when it is one of them. True when the last attempt succeeded; false when there was
// none.
bool EndProgramInstances(const QString& programPath);

// Starts this program again with `arguments` at idle priority, not waited for.
StartedProcess StartLauncherInstance(const QString& arguments = {});
