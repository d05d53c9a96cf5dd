#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Copies up to `size` bytes at `address` of some address space into `buffer`; returns how many
// it could.
using MemoryReader = std::function<std::size_t(std::uint64_t address, void* buffer, std::size_t size)>;
