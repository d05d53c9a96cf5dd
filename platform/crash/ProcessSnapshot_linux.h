#pragma once

#include "platform/crash/CrashMessage.h"
#include "platform/crash/LoadedModules.h"
#include "platform/crash/MemoryRanges.h"
#include "platform/crash/ProcessStat.h"

#include <sys/types.h>
#include <sys/user.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ThreadSnapshot {
    pid_t tid = 0;
    // What ptrace read; false only for a crashing thread ptrace could not hold.
    bool held = false;
    user_regs_struct registers{};
    user_fpregs_struct floatRegisters{};
    std::optional<AddressRange> stack;  // before anything was cut out of it
};

struct CapturedMemory {
    std::uint64_t begin = 0;
    std::vector<std::uint8_t> bytes;
};

struct ProcessSnapshot {
    int attachError = 0;                  // errno when the process could not be held; then all is empty
    std::vector<ThreadSnapshot> threads;  // the crashing thread first
    std::vector<CapturedMemory> memory;   // ascending, without the environment and the command line
    std::vector<LoadedModule> modules;
    std::optional<ProcessStat> stat;
    std::string maps;
    std::optional<std::string> status;
    std::optional<std::string> auxv;
    std::uint64_t heldMicroseconds = 0;  // how long the process's threads stayed stopped
};

// Stops the crashed process, reads what a dump holds and lets it go before returning. The
// crashing thread's stack is found from `crash`'s registers: ptrace sees it in its signal handler.
ProcessSnapshot TakeProcessSnapshot(const CrashMessage& crash);
