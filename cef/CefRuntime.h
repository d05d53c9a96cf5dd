#pragma once

#include "CefApp.h"
#include "CefSettings.h"

// 0 when the command line names an engine helper role ("--type=…"): this process was a helper
// and its work is done. -1 for the browser process. The engine's own helpers are a program of
// their own, so only a launcher started by hand with such a switch ever gets 0.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windowsSandboxInfo);

// Prepares the engine of this process: the application's switches and the settings become the
// engine's flags, and one profile on `cache_path` will serve every browser of the process.
// Call after the QApplication exists and before the first browser. False without an
// application. The engine itself starts with the first browser, so a process that shows no
// page never starts it; should it fail then, the process ends.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windowsSandboxInfo);

// Closes every browser still open and releases the engine's profile. Safe to call in a process
// that never initialised it; call before the QApplication goes.
void CefShutdown();
