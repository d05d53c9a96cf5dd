#pragma once

#include "platform/crash/ProcessMaps.h"

#include <cstdint>
#include <optional>
#include <vector>

struct AddressRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    std::uint64_t size() const { return end - begin; }
    bool contains(std::uint64_t address) const { return begin <= address && address < end; }
    bool operator==(const AddressRange&) const = default;
};

// The stretch of a thread's stack a dump keeps: from just below the stack pointer (its red zone)
// up to the end of the mapping that holds it, at most 512 KiB. A main thread that overflowed
// has its stack pointer below every mapping; then the writable mapping just above counts, if it
// starts within 1 MiB. `mappings` ascend by address, as /proc/<pid>/maps lists them.
std::optional<AddressRange> StackRange(const std::vector<Mapping>& mappings, std::uint64_t stackPointer);

// What the dump copies: `wanted` taken in order until `budget` bytes are reached, merged where
// they overlap or touch, with every `excluded` range cut out. Ascending, none empty.
std::vector<AddressRange> CaptureRanges(const std::vector<AddressRange>& wanted,
                                        const std::vector<AddressRange>& excluded, std::uint64_t budget);
