#pragma once

#include "Install.h"

#include <QString>

// Where a queued name is installed: below the common-files folder when it names "common
// files" (the rest in lower case), below the system folder when it names "system32", else
// below the program folder; "\" becomes "/". Empty when what is left of the name is empty or
// reaches out of its folder.
QString InstallTarget(const QString& name, const InstallContext& context);
