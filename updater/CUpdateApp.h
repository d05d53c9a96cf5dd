#pragma once

#include "UpdaterArguments.h"

#include <QStringList>

#include <optional>

// The updater's start-up: takes the launcher's four values, makes sure it runs once per game,
// finishes or undoes an install an earlier run was cut short in, ends the running launcher,
// runs the progress dialog and, after an install or a failure it has reported, starts the
// launcher again; a failure is kept in the player's update record, so that the launcher does
// not hand the same update over again at once. A program folder it cannot write, as an
// installed package's, it leaves to the package manager and says so.
class CUpdateApp {
public:
    explicit CUpdateApp(QStringList arguments);

    // Always false: the process ends when it returns.
    bool InitInstance(int& argc, char** argv);

private:
    // A launcher's hand-over whose values the updater refuses: the launcher ended for it, so
    // it is started again, once the refusal is on record.
    void RefuseHandOver(const QString& programFolder) const;
    // Everything up to the progress dialog's end, while this updater holds its guard; the
    // dialog's result, or nothing when the program folder cannot be written.
    std::optional<int> RunUpdate(const UpdaterArguments& values, const QString& programFolder, int& argc,
                                 char** argv);

    QStringList m_arguments;
    QString m_failure;
    QString m_leftovers;
};
