#pragma once

#include <QString>

// Serialises read-modify-write of one file between processes: an exclusive advisory lock on
// "<file>.lock" beside it, as the file itself is replaced by a rename and a lock on it would stay
// with the copy that was replaced. The lock file is left in place for the next writer. Waits a
// few seconds for another holder, never for good; a holder that dies frees it at once.
class FileLock {
public:
    explicit FileLock(const QString& filePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file cannot be opened (no folder, a link in its place) or another
    // holder kept it past the wait.
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
