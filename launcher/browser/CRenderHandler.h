#pragma once

#include "CefApp.h"

// The application object of every launcher process that runs the browser: it gives the engine
// the launcher's switches and keeps the engine's defaults for everything else.
class CRenderHandler : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
public:
    // CefApp methods:
    void OnBeforeCommandLineProcessing(const CefString& process_type,
                                       CefRefPtr<CefCommandLine> command_line) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

private:
    IMPLEMENT_REFCOUNTING(CRenderHandler);
};
