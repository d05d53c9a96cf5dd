#pragma once

#include "platform/crash/MemoryReader.h"

#include <cstdint>
#include <vector>

// The GNU build ID of the ELF image mapped at `imageBase`, read from its notes in memory: the
// file on disk may already be a newer build. Empty when the image has none.
std::vector<std::uint8_t> ReadBuildId(const MemoryReader& read, std::uint64_t imageBase);
