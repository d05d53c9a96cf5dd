#pragma once

#include "platform/process.h"

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

// What the main window asks of the rest of the launcher. A service left empty is not part of
// this build: the window then skips that step silently, as it skips any failed one.
struct MainWindowServices {
    // Starts another copy of this program with `arguments` after its path (a login process, or a
    // new main window for an empty text), at idle priority, not waited for.
    std::function<StartedProcess(const QString& arguments)> startLauncher;
    // Sends one request and ignores the answer; called on a worker thread of its own.
    std::function<void(const QString& address)> sendLoginReport;
    std::function<bool(const QString& address)> openInDefaultBrowser;
    // Starts clearing the game's cached data on a worker thread and returns at once.
    std::function<void()> startCacheClearing;
    // The hotkey settings dialog, owned by the main window; run modally by it.
    std::function<std::unique_ptr<QDialog>(QWidget* owner)> createSettingsDialog;
    // The notice pop-up, owned by the main window, which shows and hides it with itself.
    std::function<std::unique_ptr<QWidget>(QWidget* owner)> createNotice;
};

// The services this build has: processes, the login report and the player's browser.
MainWindowServices DefaultMainWindowServices();
