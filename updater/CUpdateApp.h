#pragma once

#include "UpdaterArguments.h"

#include <QStringList>

#include <optional>

// The updater's start-up: takes the launcher's four values, makes sure it runs once per game,
// ends the running launcher, runs the progress dialog and, after an install or a failure it
// has reported, starts the launcher again. A program folder it cannot write, as an installed
// package's, it leaves to the package manager and says so.
class CUpdateApp {
public:
    explicit CUpdateApp(QStringList arguments);

    // Always false: the process ends when it returns.
    bool InitInstance(int& argc, char** argv);

private:
    // Everything up to the progress dialog's end, while this updater holds its guard; the
    // dialog's result, or nothing when another updater for the game is running or the program
    // folder cannot be written.
    std::optional<int> RunUpdate(const UpdaterArguments& values, const QString& launcher, int& argc,
                                 char** argv);

    QStringList m_arguments;
};
