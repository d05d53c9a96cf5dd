#pragma once

#include "platform/crash/MemoryReader.h"
#include "platform/crash/ProcessMaps.h"

#include <cstdint>
#include <string>
#include <vector>

struct LoadedModule {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string path;
    std::vector<std::uint8_t> buildId;
};

// The ELF images mapped in a process: a file mapped from offset 0 whose bytes begin with the ELF
// magic, reaching to the last later mapping of the same file (anonymous .bss may lie between).
// The one at `mainExecutable` comes first, the rest in address order.
std::vector<LoadedModule> FindLoadedModules(const std::vector<Mapping>& mappings, const MemoryReader& read,
                                            const std::string& mainExecutable);
