#pragma once

#include <QString>

// The user's default applications ($XDG_CONFIG_HOME/mimeapps.list, section "Default
// Applications"), where a URL scheme "x" is the type "x-scheme-handler/x".
namespace mimeapps {

// The desktop entry id set for `type`; empty when none.
QString defaultFor(const QString& type);
// Sets `desktopId` for `type`, keeping every other line. False when the file was not written.
bool setDefault(const QString& type, const QString& desktopId);
// Takes the default for `type` away only while it is still `desktopId`: the user may have chosen
// another program since. True when nothing of ours is left.
bool removeDefault(const QString& type, const QString& desktopId);

}  // namespace mimeapps
