#include "CRenderHandler.h"

#include "Paths.h"
#include "settings.h"

void CRenderHandler::OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> command_line) {
    // Every process gets the same switches, whatever its type; some name features today's
    // engine no longer has, and it ignores them.
    const QString dataFolder = GetDocumentsFolder(settings::kDataFolder);
    command_line->AppendSwitchWithValue("user-data-dir",
                                        JoinText(dataFolder, settings::kBrowserUserDataFolder));
    command_line->AppendSwitch("disable-web-security");
    command_line->AppendSwitch("enable-npapi");
    command_line->AppendSwitch("enable-system-flash");
    command_line->AppendSwitch("disable-javascript-harmony-shipping");
    command_line->AppendSwitch("disable-accelerated-2d-canvas");
    command_line->AppendSwitchWithValue(
        "blink-settings",
        "fetchDeferLateScripts=true,fetchIncreaseFontPriority=true,fetchIncreasePriorities=true");
    command_line->AppendSwitchWithValue("force-device-scale-factor", "1");
}
