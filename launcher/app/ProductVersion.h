#pragma once

#include <QString>

// The version the launcher names itself by to the publisher (statistics, login reports, crash
// reports) and to the player (the system menu): the version of the top CMakeLists.txt's project().
// Not the installed version on the update scale, which a packager may set apart from it.
QString ProductVersion();
