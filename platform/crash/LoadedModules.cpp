/*
 * Walks the mappings in address order and starts a module at each readable, named, file-backed
 * mapping at offset 0 whose bytes begin with the ELF magic. It extends the module with ImageEnd
 * and reads its build ID. A stable partition then moves the main executable's entries to the
 * front, keeping the others in order.
 */
#include "platform/crash/LoadedModules.h"

#include "platform/crash/ElfBuildId.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace {

bool StartsWithElfMagic(const MemoryReader& read, std::uint64_t address) {
    char magic[SELFMAG];
    return read(address, magic, sizeof magic) == sizeof magic && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
}

std::uint64_t ImageEnd(const std::vector<Mapping>& mappings, std::size_t first) {
    std::uint64_t end = mappings[first].end;
    for (std::size_t i = first + 1; i < mappings.size(); ++i) {
        if (mappings[i].sameFileAs(mappings[first])) {
            // Anonymous mappings (inode 0) are passed over without extending the end, so they
            // count only when a later mapping of the same file lies beyond them. A mapping of
            // another file ends the image.
            end = mappings[i].end;
        } else if (mappings[i].inode != 0) {
            break;
        }
    }
    return end;
}

}  // namespace

std::vector<LoadedModule> FindLoadedModules(const std::vector<Mapping>& mappings, const MemoryReader& read,
                                            const std::string& mainExecutable) {
    std::vector<LoadedModule> modules;
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        const Mapping& mapping = mappings[i];
        if (mapping.offset != 0 || mapping.inode == 0 || !mapping.readable || mapping.path.empty() ||
            !StartsWithElfMagic(read, mapping.begin)) {
            continue;
        }
        modules.push_back(
            {mapping.begin, ImageEnd(mappings, i), mapping.path, ReadBuildId(read, mapping.begin)});
    }
    std::stable_partition(modules.begin(), modules.end(),
                          [&](const LoadedModule& module) { return module.path == mainExecutable; });
    return modules;
}
