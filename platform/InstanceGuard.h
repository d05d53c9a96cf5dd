#pragma once

#include <QString>

// A named guard that one process at a time holds, as a named mutex created with initial
// ownership: `$XDG_RUNTIME_DIR/<name>.lock` (/tmp without it) locked exclusively. Held until
// the object goes or the process ends, however it ends; started programs do not inherit it.
class InstanceGuard {
public:
    // Tries once, without waiting.
    explicit InstanceGuard(const QString& name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // False when another process holds it, or the lock file could not be made.
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
