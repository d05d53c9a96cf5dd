/*
 * Runtime entry points over Qt WebEngine. CefExecuteProcess only looks for a helper-role switch.
 * CefInitialize turns the application's switches and the settings into environment variables the
 * engine reads later, then starts the log and prepares the profile. CefShutdown force-closes the
 * open browsers before releasing that profile.
 */
#include "CefRuntime.h"

#include "BrowserImpl.h"
#include "ChromiumFlags.h"
#include "ProcessProfile.h"
#include "RuntimeLog.h"

#include <QApplication>

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp>, void*) {
    for (int i = 1; i < args.argc; ++i) {
        // Null entries are skipped; "--type=renderer" anywhere after argv[0] marks a helper.
        if (args.argv[i] && QByteArray(args.argv[i]).startsWith("--type=")) {
            return 0;
        }
    }
    return -1;
}

bool CefInitialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return false;
    }
    const CefRefPtr<CefCommandLine> commandLine = CefCommandLine::CreateCommandLine();
    if (application) {
        application->OnBeforeCommandLineProcessing(CefString(), commandLine);
    }
    // Read by the engine when its first object is created, and inherited by its helpers.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            MergeChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                               ChromiumFlags(commandLine->switches(), settings)));
    if (settings.no_sandbox) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    StartRuntimeLog(settings.log_file);
    PrepareProcessProfile(settings);
    return true;
}

void CefShutdown() {
    // Forced, so no page's unload handler can keep a browser open during shutdown.
    for (const CefRefPtr<BrowserImpl>& browser : BrowserImpl::Open()) {
        browser->CloseBrowser(true);
    }
    ReleaseProcessProfile();
}
