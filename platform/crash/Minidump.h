#pragma once

#include "CrashMessage.h"

#include <cstdint>
#include <string>

struct MinidumpOutcome {
    enum class Status { Written, CannotAttach, CannotCreateFile, WriteFailed };
    Status status = Status::CannotAttach;
    int error = 0;  // errno of the failing step
    std::size_t threads = 0;
    std::size_t memoryRanges = 0;
    std::uint64_t bytes = 0;
    std::uint64_t heldMicroseconds = 0;  // how long the crashed process's threads stayed stopped
    bool written() const { return status == Status::Written; }
};

// Holds every thread of the crashed process `crash.pid` through ptrace, reads what the dump
// needs, lets them go again and then writes the minidump to `path`. The crashing thread's
// registers come from `crash`, since ptrace sees that thread inside its signal handler.
MinidumpOutcome WriteMinidump(const CrashMessage& crash, const std::string& path);
