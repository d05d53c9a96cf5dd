#include "WriterProcesses.h"

#include <QList>

#include <sys/wait.h>
#include <unistd.h>

bool RunWriterProcesses(int writers, int keysEach, const std::function<bool(int writer, int key)>& write) {
    // Every child blocks on the pipe until the parent closes it, so all of them race from the
    // first write on instead of one finishing before the next has started.
    int gate[2];
    if (::pipe(gate) != 0) {
        return false;
    }
    QList<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) > 0) {
            }
            int failed = 0;
            for (int key = 0; key < keysEach; ++key) {
                failed += write(writer, key) ? 0 : 1;
            }
            // No exit handlers: they belong to the test process.
            ::_exit(failed == 0 ? 0 : 1);
        }
        if (pid > 0) {
            children.append(pid);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    bool allDone = children.size() == writers;
    for (const pid_t pid : children) {
        int status = 0;
        allDone =
            ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && allDone;
    }
    return allDone;
}
