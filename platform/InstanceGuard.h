#pragma once

#include <QString>

// A named guard that one process at a time holds, as a named mutex created with initial
// ownership: "<name>.lock" locked exclusively in a folder only the user can write, so that no
// other account can plant the file and keep the guard from everyone. That folder is
// $XDG_RUNTIME_DIR when it is the user's own and closed to others, else
// $XDG_DATA_HOME/Vantor/run, made private. Held until the object goes or the process ends,
// however it ends; started programs do not inherit it.
class InstanceGuard {
public:
    enum class State {
        Held,           // this object holds it
        HeldElsewhere,  // another process does
        Unavailable,    // the lock file could not be opened: nobody can be told to hold it
    };

    // Tries once, without waiting.
    explicit InstanceGuard(const QString& name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }

    // The folder the lock files are in; empty when none could be had.
    static QString lockFolder();

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};
