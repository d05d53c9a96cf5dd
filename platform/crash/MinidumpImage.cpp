#include "platform/crash/MinidumpImage.h"

#include <cstring>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead bytes of multi-byte UTF-8 sequences: how many bytes follow, and the smallest code
// point that needs that many (anything smaller is an overlong, invalid form).
struct LeadByte {
    unsigned char mask;
    unsigned char pattern;
    int continuation;
    char32_t smallest;
};
constexpr LeadByte kLeadBytes[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};

// Decodes one code point and advances `at` past it; an invalid sequence counts as one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = static_cast<unsigned char>(text[at++]);
    if (byte < 0x80) {
        return byte;
    }
    for (const LeadByte& lead : kLeadBytes) {
        if ((byte & lead.mask) != lead.pattern) {
            continue;
        }
        char32_t point = byte & static_cast<unsigned char>(~lead.mask);
        std::size_t next = at;
        for (int i = 0; i < lead.continuation; ++i, ++next) {
            if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                return kReplacement;
            }
            point = (point << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        }
        if (point < lead.smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return kReplacement;
        }
        at = next;
        return point;
    }
    return kReplacement;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string units;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t point = NextCodePoint(text, at);
        if (point >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return units;
}

}  // namespace

std::uint32_t MinidumpImage::append(const void* data, std::size_t size, std::size_t alignment) {
    m_bytes.resize((m_bytes.size() + alignment - 1) / alignment * alignment);
    const auto rva = static_cast<std::uint32_t>(m_bytes.size());
    const auto* first = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), first, first + size);
    return rva;
}

std::uint32_t MinidumpImage::appendString(std::string_view utf8) {
    const std::u16string units = Utf16FromUtf8(utf8);
    // x86-64 is little-endian, so the units go out as they lie in memory.
    const auto length = static_cast<std::uint32_t>(units.size() * sizeof(char16_t));
    const std::uint32_t rva = appendRecord(length, 4);
    append(units.c_str(), length + sizeof(char16_t), 1);
    return rva;
}

void MinidumpImage::write(std::uint32_t rva, const void* data, std::size_t size) {
    std::memcpy(m_bytes.data() + rva, data, size);
}
