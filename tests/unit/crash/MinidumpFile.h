/*
 * Reads a minidump held in memory as bytes. Every read goes through at, which copies one
 * fixed-size record from an offset; when that would pass the end, it records a gtest failure and
 * returns a zeroed record instead. The other readers build on at, walking from the header to the
 * stream directory and on to a stream's location, so a short or malformed dump fails the test
 * rather than reading beyond the bytes.
 */
#pragma once

#include "platform/crash/MinidumpFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The records of a dump file, each read at its RVA with its bounds checked.
class MinidumpFile {
public:
    explicit MinidumpFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    const std::string& bytes() const { return m_bytes; }
    template <typename Record>
    Record at(std::uint64_t rva) const {
        Record record{};
        EXPECT_LE(rva + sizeof record, m_bytes.size());
        if (rva + sizeof record <= m_bytes.size()) {
            std::memcpy(&record, m_bytes.data() + rva, sizeof record);
        }
        return record;
    }
    minidump::Header header() const { return at<minidump::Header>(0); }
    std::vector<minidump::Directory> directory() const {
        std::vector<minidump::Directory> entries;
        // The directory holds numberOfStreams fixed-size entries, one after another from
        // streamDirectoryRva.
        for (std::uint32_t i = 0; i < header().numberOfStreams; ++i) {
            entries.push_back(
                at<minidump::Directory>(header().streamDirectoryRva + i * sizeof(minidump::Directory)));
        }
        return entries;
    }
    minidump::LocationDescriptor stream(std::uint32_t type) const {
        for (const minidump::Directory& entry : directory()) {
            if (entry.streamType == type) {
                return entry.location;
            }
        }
        // A missing stream fails the test and yields a zero location, which later reads take as
        // offset 0.
        ADD_FAILURE() << "no stream " << type;
        return {};
    }
    // A stream that is a count followed by that many records.
    template <typename Record>
    std::vector<Record> list(std::uint32_t type) const {
        const minidump::LocationDescriptor location = stream(type);
        const auto count = at<std::uint32_t>(location.rva);
        // For 3 records of 8 bytes, the stream must be 4 + 24 = 28 bytes long.
        EXPECT_EQ(location.dataSize, sizeof count + count * sizeof(Record));
        std::vector<Record> records;
        for (std::uint32_t i = 0; i < count; ++i) {
            records.push_back(at<Record>(location.rva + sizeof count + i * sizeof(Record)));
        }
        return records;
    }
    std::string string(std::uint32_t rva) const {
        const auto length = at<std::uint32_t>(rva);
        std::string ascii;
        // The 32-bit length counts bytes of UTF-16 text that starts right after it, so 10 gives 5
        // characters. Each unit is cut to one char, which suits ASCII text.
        for (std::uint32_t i = 0; i < length / 2; ++i) {
            ascii += static_cast<char>(at<char16_t>(rva + 4 + 2 * i));
        }
        return ascii;
    }

private:
    std::string m_bytes;
};
