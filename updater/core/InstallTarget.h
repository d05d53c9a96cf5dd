#pragma once

#include "Install.h"

#include <QString>

// Where a queued name is installed: below the common-files folder when its first component is
// "Common Files" (in any letter case; the rest of the name keeps its own), below the system
// folder when its first component is "System32", else below the program folder; "\" becomes
// "/". A name that merely holds those words elsewhere stays in the program folder. Empty when
// what is left of the name names no file below its folder.
QString InstallTarget(const QString& name, const InstallContext& context);
