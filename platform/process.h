#pragma once

#include <QList>
#include <QString>

enum class ProcessPriority { Normal, Idle };  // Idle runs at niceness 19

struct StartedProcess {
    qint64 pid = 0;
    int errorCode = 0;  // errno of the failed start (ENOENT, EACCES...); 0 once started
    bool ok() const { return pid > 0; }
};

// Starts `program` and does not wait for it. Its arguments are what splitCommandLine makes of
// `arguments` (the first token by the program-name rules, as the target would read its own
// command line), after the program path itself as argv[0]. The child keeps the environment and
// current folder, but no other open files, no ignored or blocked signals, and runs in a session
// of its own so it outlives the launcher and the terminal it came from. It is reaped when it
// ends, leaving no zombie. The pid is the program's own.
StartedProcess startDetachedProcess(const QString& program, const QString& arguments,
                                    ProcessPriority priority);

// The standard error of every program started from now on; -1 (the default) passes on this
// process's own. A process whose own standard error has been taken over (the browser engine's
// log) still gives the programs it starts the one it was given.
void setStandardErrorForChildren(int descriptor);

// False for a process that has ended (zombies included) and for pids that cannot name a process.
bool isProcessAlive(qint64 pid);
// Ends the process at once (SIGKILL). False when it could not be signalled.
bool terminateProcess(qint64 pid);
// The file the process runs, symbolic links resolved; empty when not readable.
QString processImagePath(qint64 pid);
// Every process whose image path is exactly `imagePath` (case matters; processes that cannot
// be read are skipped). The calling process is included when it matches.
QList<qint64> processesRunningImage(const QString& imagePath);

// Runs `program` in place of this process, with `argv` (argv[0] first, null-terminated); the
// pid stays. Returns only when it could not.
void replaceProcess(const QString& program, char** argv);
