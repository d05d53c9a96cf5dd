/*
 * Parses the text of /proc/<pid>/maps into Mapping records. A LineReader walks each line left to
 * right, and ParseLine fills the fields in the kernel's column order. The first token that does
 * not parse drops the whole line.
 */
#include "platform/crash/ProcessMaps.h"

#include "platform/crash/TextLines.h"

#include <charconv>
#include <utility>

namespace {

// Consumes a line from the front; each call takes one token or fails without moving.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_rest(line) {}

    bool hex(std::uint64_t& value) {
        const auto [next, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value, 16);
        if (error != std::errc() || next == m_rest.data()) {
            return false;
        }
        m_rest.remove_prefix(static_cast<std::size_t>(next - m_rest.data()));
        return true;
    }
    // Narrows by truncation, so a value wider than 32 bits keeps only its low bits.
    bool hex(std::uint32_t& value) {
        std::uint64_t wide = 0;
        if (!hex(wide)) {
            return false;
        }
        value = static_cast<std::uint32_t>(wide);
        return true;
    }
    bool decimal(std::uint64_t& value) {
        const auto [next, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value);
        if (error != std::errc() || next == m_rest.data()) {
            return false;
        }
        m_rest.remove_prefix(static_cast<std::size_t>(next - m_rest.data()));
        return true;
    }
    bool skip(char expected) {
        if (m_rest.empty() || m_rest.front() != expected) {
            return false;
        }
        m_rest.remove_prefix(1);
        return true;
    }
    std::string_view take(std::size_t count) {
        const std::string_view taken = m_rest.substr(0, count);
        m_rest.remove_prefix(taken.size());
        return taken;
    }
    void skipSpaces() {
        while (!m_rest.empty() && m_rest.front() == ' ') {
            m_rest.remove_prefix(1);
        }
    }
    std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// For "7f00-7f10 r-xp 00001000 08:01 1234 /usr/lib/x.so" this gives begin 0x7f00, end 0x7f10,
// readable, not writable, offset 0x1000, device 8:1, inode 1234. Only the first two permission
// letters are kept.
bool ParseLine(std::string_view line, Mapping& mapping) {
    LineReader reader(line);
    if (!reader.hex(mapping.begin) || !reader.skip('-') || !reader.hex(mapping.end) || !reader.skip(' ')) {
        return false;
    }
    const std::string_view permissions = reader.take(4);
    if (permissions.size() != 4 || !reader.skip(' ')) {
        return false;
    }
    mapping.readable = permissions[0] == 'r';
    mapping.writable = permissions[1] == 'w';
    if (!reader.hex(mapping.offset) || !reader.skip(' ') || !reader.hex(mapping.deviceMajor) ||
        !reader.skip(':') || !reader.hex(mapping.deviceMinor) || !reader.skip(' ') ||
        !reader.decimal(mapping.inode)) {
        return false;
    }
    // The kernel pads before the path, and the rest is taken whole, so a path containing spaces
    // survives.
    reader.skipSpaces();
    std::string_view path = reader.rest();
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) {
        path.remove_suffix(kDeleted.size());
    }
    mapping.path = path;
    // A line with an empty or inverted range is dropped.
    return mapping.begin < mapping.end;
}

}  // namespace

std::vector<Mapping> ParseProcessMaps(std::string_view text) {
    std::vector<Mapping> mappings;
    ForEachLine(text, [&](std::string_view line) {
        // A new Mapping per line keeps fields from a rejected line out of the next.
        Mapping mapping;
        if (ParseLine(line, mapping)) {
            mappings.push_back(std::move(mapping));
        }
    });
    return mappings;
}
