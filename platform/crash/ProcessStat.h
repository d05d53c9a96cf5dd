#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The fields of /proc/<pid>/stat a dump needs. Times are in clock ticks.
struct ProcessStat {
    std::uint64_t userTime = 0;
    std::uint64_t systemTime = 0;
    std::uint64_t startTime = 0;  // since boot
    std::uint64_t argumentsBegin = 0;
    std::uint64_t argumentsEnd = 0;
    std::uint64_t environmentBegin = 0;
    std::uint64_t environmentEnd = 0;
};

// Empty when the line is cut short: the address fields need a kernel of 3.5 or later.
std::optional<ProcessStat> ParseProcessStat(std::string_view line);
