#pragma once

#include "FeedResults.h"
#include "platform/WindowHandle.h"

#include <QString>

#include <chrono>
#include <functional>

class COraven3App;

// Who the crash reports say they come from.
struct CrashReportIdentity {
    QString productTag;
    QString gameName;
    QString gameTag;
    QString version;
    QString browserTag;
};

// The requests start-up sends to the statistics service, each after its own counting.
enum class StartupStatistic { Install, Uninstall, Update, Portal, Active };

// What start-up hands over to the rest of the launcher. The program wires in what it has; a
// hand-over nobody wired is skipped, except that a page role without its browser, login
// window or frame ends there (see COraven3App::InitInstance).
struct StartupServices {
    // Finishes or undoes an install cut short in the program folder, while no updater runs;
    // true when files changed, and the process then starts afresh with restartProgram, which
    // does not return when it succeeds.
    std::function<bool()> recoverInterruptedInstall;
    std::function<void()> restartProgram;
    // Crash reporting for the whole process; start-up goes on without it.
    std::function<void(const CrashReportIdentity&)> installCrashHandlers;
    // The window system's application object; every program wires this one.
    std::function<void()> startUserInterface;
    std::function<bool()> checkNetwork;
    // The skinned message box: returns the button pressed.
    std::function<int(const QString& text, const QString& caption, int type)> showMessageBox;

    std::function<void(FeedResults&)> fetchButtonFeed;
    std::function<void(FeedResults&)> fetchTipsFeed;
    std::function<bool(COraven3App&)> checkForUpdate;
    std::function<bool(COraven3App&)> startUpdater;
    // Counts, sends and waits as much as the request needs (all but Active wait until sent).
    std::function<void(StartupStatistic, COraven3App&)> sendStatistic;

    // Browser runtime: >= 0 when this process was a runtime sub-process and its work is done.
    std::function<int()> runBrowserSubProcess;
    std::function<void()> initialiseBrowserRuntime;
    std::function<void()> shutdownBrowserRuntime;

    std::function<bool(const QString& address)> openInDefaultBrowser;
    std::function<void()> refreshShortcutsAndProtocol;
    std::function<void()> uninstallCleanUp;
    // Ends every running copy of this program, this process included.
    std::function<void()> endRunningCopies;

    // The login background dialog; returns how it ended (a DialogResult).
    std::function<int()> runLoginBackground;
    // Posts the owner the launcher's own close command (SC_CLOSE marked as the launcher's).
    std::function<void(WindowHandle owner)> postCloseToOwner;
    // True while the window still exists.
    std::function<bool(WindowHandle window)> windowExists;
    // The page frame and its browser view; true when created (the frame then runs the loop).
    std::function<bool()> createPageFrame;
    // Brings back a launcher of this program the player hid where the desktop offers no other
    // way back to it; true when it did, and this start then ends.
    std::function<bool()> showHiddenLauncher;
    // Runs the main game window modally.
    std::function<void(const FeedResults&)> runMainWindow;
};
