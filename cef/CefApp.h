#pragma once

#include "CefBase.h"
#include "CefCommandLine.h"

// The engine asks these of the browser process and of its helpers; the launcher keeps every
// default answer.
class CefBrowserProcessHandler : public virtual CefBaseRefCounted {};
class CefRenderProcessHandler : public virtual CefBaseRefCounted {};

// The application object handed to the runtime at start.
class CefApp : public virtual CefBaseRefCounted {
public:
    // Called once, before the engine reads its switches. `process_type` is empty for the
    // browser process, the only process that runs launcher code here.
    virtual void OnBeforeCommandLineProcessing(const CefString& process_type,
                                               CefRefPtr<CefCommandLine> command_line) {
        Q_UNUSED(process_type);
        Q_UNUSED(command_line);
    }
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};
