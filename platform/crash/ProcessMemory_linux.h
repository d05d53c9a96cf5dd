#pragma once

#include "platform/crash/MemoryReader.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Another process's memory through one open /proc/<pid>/mem. Opening it takes the same
// permission as attaching with ptrace.
class ProcessMemory {
public:
    explicit ProcessMemory(pid_t pid);
    ~ProcessMemory();
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // How many bytes it could copy from `address` on, stopping at the first unreadable page.
    std::size_t read(std::uint64_t address, void* buffer, std::size_t size) const;
    MemoryReader reader() const {
        return [this](std::uint64_t address, void* buffer, std::size_t size) {
            return read(address, buffer, size);
        };
    }

private:
    int m_fd = -1;
};
