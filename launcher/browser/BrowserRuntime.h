#pragma once

#include "CefApp.h"
#include "CefSettings.h"

// The runtime's settings for a data folder (the per-user folder ending in "/", or empty when
// there is none: the paths are then relative to the current folder).
CefSettings BrowserRuntimeSettings(const QString& dataFolder);

// Initialises the browser runtime of the launcher's browser process: its cache folder is
// created first, with any missing parent.
void InitialiseBrowserRuntime(const CefMainArgs& args, CefRefPtr<CefApp> application);
