#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The bytes of a minidump as it is put together. Every piece lands at the end, aligned, and is
// then known by its RVA: its offset in the file.
class MinidumpImage {
public:
    std::uint32_t append(const void* data, std::size_t size, std::size_t alignment);
    template <typename Record>
    std::uint32_t appendRecord(const Record& record, std::size_t alignment = 8) {
        return append(&record, sizeof record, alignment);
    }
    // A MINIDUMP_STRING: the UTF-16LE form of `utf8` behind its size in bytes, then a 0 unit.
    // Bytes that are not UTF-8 become U+FFFD.
    std::uint32_t appendString(std::string_view utf8);
    // Fills in a record whose room was appended before.
    template <typename Record>
    void overwrite(std::uint32_t rva, const Record& record) {
        write(rva, &record, sizeof record);
    }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    void write(std::uint32_t rva, const void* data, std::size_t size);

    std::vector<std::uint8_t> m_bytes;
};
