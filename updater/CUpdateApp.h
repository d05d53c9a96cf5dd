#pragma once

#include <QStringList>

// The updater's start-up: takes the launcher's four values, makes sure it runs once per game,
// ends the running launcher, runs the progress dialog and, after a successful install, starts
// the launcher again.
class CUpdateApp {
public:
    explicit CUpdateApp(QStringList arguments);

    // Always false: the process ends when it returns.
    bool InitInstance(int& argc, char** argv);

private:
    QStringList m_arguments;
};
