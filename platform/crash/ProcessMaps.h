#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of /proc/<pid>/maps.
struct Mapping {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    bool readable = false;
    bool writable = false;
    std::uint64_t offset = 0;
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    std::string path;  // without the " (deleted)" an update leaves behind; empty when anonymous

    bool sameFileAs(const Mapping& other) const {
        return inode != 0 && inode == other.inode && deviceMajor == other.deviceMajor &&
               deviceMinor == other.deviceMinor;
    }
};

// The mappings in the order the kernel lists them, ascending by address. Lines that do not
// parse are left out.
std::vector<Mapping> ParseProcessMaps(std::string_view text);
