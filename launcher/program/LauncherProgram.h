#pragma once

#include "CLoginWnd.h"
#include "CRenderHandler.h"
#include "CefRuntime.h"
#include "StartupServices.h"

#include <QApplication>
#include <QStringList>

#include <memory>

class CMainFrame;
class COraven3App;

// The shipped program's wiring: what each service of start-up does in `vek`, and what lives as
// long as the process (the application object, the browser runtime's application, a page
// process's frame).
class LauncherProgram {
public:
    LauncherProgram(int& argc, char** argv);
    ~LauncherProgram();
    LauncherProgram(const LauncherProgram&) = delete;
    LauncherProgram& operator=(const LauncherProgram&) = delete;

    const QStringList& arguments() const { return m_arguments; }
    StartupServices startupServices();
    // Starts the role, runs its event loop when it has one, and ends it; the exit code.
    int run(COraven3App& app);

private:
    int& m_argc;
    char** m_argv;
    QStringList m_arguments;
    // The program's file, as it was named when start-up began.
    QString m_program;
    CefMainArgs m_mainArgs;
    std::unique_ptr<QApplication> m_application;
    // Start-up's own reference to the browser application object, for the whole start-up.
    CefRefPtr<CRenderHandler> m_renderHandler;
    // The page process's frame; closing it ends the event loop.
    std::unique_ptr<CMainFrame> m_frame;
};

// The services the login window has in this program.
LoginWindowServices DefaultLoginWindowServices();
