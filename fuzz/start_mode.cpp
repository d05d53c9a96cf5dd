// The launcher's arguments as main() receives them: the role switch and a window handle.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "StartMode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    QStringList arguments{QStringLiteral("vek")};
    // Each remaining field becomes one argument after the program name, so the list is never
    // empty.
    while (!input.atEnd()) {
        arguments.append(input.textField());
    }
    const StartMode mode = ParseStartMode(arguments);

    // Every result must be SM_OTHER or lie within the range from SM_PORTAL to SM_BROWSER_CHILD.
    FuzzCheck(mode == SM_OTHER || (mode >= SM_PORTAL && mode <= SM_BROWSER_CHILD), "a role that is no role");
    if (arguments.size() < 2) {
        // With only the program name, the mode must be SM_NORMAL and no owner window may be set.
        FuzzCheck(mode == SM_NORMAL && g_hOwnerWnd == 0, "a role from no argument");
        return 0;
    }
    if (g_hOwnerWnd != 0) {
        FuzzCheck(mode == SM_NEW_GAME || mode == SM_GAME_HALL, "an owner window outside the page roles");
        // An owner window needs a third argument of at most 15 characters to come from.
        FuzzCheck(arguments.size() > 2 && arguments[2].size() <= 15,
                  "an owner window from no handle argument");
    }
    if (arguments[1].contains(u"vekvantor")) {
        // Any first argument containing "vekvantor" must still give SM_NORMAL.
        FuzzCheck(mode == SM_NORMAL, "a protocol address that starts another role");
    }
    return 0;
}
