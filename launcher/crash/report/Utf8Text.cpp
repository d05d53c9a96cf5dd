/*
 * Walks UTF-8 text by lead bytes, treating every non-continuation byte as the start of one
 * character.
 */
#include "Utf8Text.h"

#include <algorithm>

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

std::size_t CharacterCount(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < utf8.size(); ++end) {
        // Stops at the lead byte of character count+1, so the last kept character keeps its
        // continuation bytes: "aéb" with count 2 ends at byte 3, giving "aé".
        if (!IsContinuationByte(utf8[end]) && seen++ == count) {
            break;
        }
    }
    return utf8.substr(0, end);
}

std::size_t Utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    const std::string_view rest = text.substr(1, length - 1);
    // A lead without enough continuation bytes after it counts as one byte, so a caller stepping
    // by this length always advances.
    return rest.size() == length - 1 && std::all_of(rest.begin(), rest.end(), IsContinuationByte) ? length
                                                                                                  : 1;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char byte : utf8) {
        // Four-byte sequences need a surrogate pair.
        if (!IsContinuationByte(byte)) {
            units += static_cast<unsigned char>(byte) >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}
