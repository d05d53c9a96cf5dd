/*
 * Builds the two validators an answer can carry: a SHA-256 entity tag of the exact bytes, written
 * as lowercase hex between quotes, and a file's write time as a fixed-format HTTP-date in GMT.
 * Both are free functions with no shared state.
 */
#include "Validators.h"

#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

std::string entityTagOf(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // If the digest fails, size is reset to zero, so the loop writes nothing and the tag is only
    // the two quote marks.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        size = 0;
    }
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string tag = "\"";
    // Each digest byte becomes two hex digits, high nibble first, so a 32-byte SHA-256 gives 64
    // characters between the quotes.
    for (unsigned int i = 0; i < size; ++i) {
        tag.push_back(kHex[digest[i] >> 4]);
        tag.push_back(kHex[digest[i] & 0xF]);
    }
    return tag + "\"";
}

std::optional<std::string> lastModifiedOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, error);
    if (error) {
        return std::nullopt;
    }
    // to_time_t takes only a system_clock time point, so the file time is moved to the system
    // clock and cast to its duration first.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
    std::tm utc{};
    // gmtime_r fills the caller's struct rather than a shared static one, which matters when
    // several server threads call this at once.
    if (gmtime_r(&seconds, &utc) == nullptr) {
        return std::nullopt;
    }
    // Spelled out rather than left to strftime: the names must not follow the locale.
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<char, 64> text{};
    // For example, tm_year 94 prints as 1994 and tm_mon 10 picks "Nov"; the longest result is 29
    // characters, well inside the 64-byte buffer.
    std::snprintf(text.data(), text.size(), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                  utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return std::string(text.data());
}
