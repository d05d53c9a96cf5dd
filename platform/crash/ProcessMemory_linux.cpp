/*
 * Reads another process's memory through /proc/<pid>/mem, using the address as the file offset.
 */
#include "platform/crash/ProcessMemory_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// A failed open leaves m_fd negative; read then copies 0 bytes.
ProcessMemory::ProcessMemory(pid_t pid)
    : m_fd(open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC)) {}

ProcessMemory::~ProcessMemory() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

// Retries after EINTR and continues after short reads, and stops when pread returns 0 or fails, as
// it does at an unmapped page.
std::size_t ProcessMemory::read(std::uint64_t address, void* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(m_fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(address + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}
