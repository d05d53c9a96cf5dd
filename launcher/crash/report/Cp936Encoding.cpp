/*
 * Converts UTF-8 to code page 936 through one iconv handle kept for the encoder's lifetime. If
 * opening the handle failed, every non-ASCII character becomes "?".
 */
#include "Cp936Encoding.h"

#include "Utf8Text.h"

namespace {

const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

}  // namespace

Cp936Encoder::Cp936Encoder() : m_handle(iconv_open("CP936", "UTF-8")) {}

Cp936Encoder::~Cp936Encoder() {
    if (m_handle != kInvalid) {
        iconv_close(m_handle);
    }
}

std::string Cp936Encoder::encode(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const std::size_t length = Utf8CharacterLength(utf8);
        // Bytes below 0x80 are copied without iconv, so ASCII text comes through even when there
        // is no handle.
        if (static_cast<unsigned char>(utf8.front()) < 0x80) {
            out += utf8.front();
        } else {
            out += encodeOne(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return out;
}

std::string Cp936Encoder::encodeOne(std::string_view character) {
    if (m_handle == kInvalid) {
        return "?";
    }
    char* in = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    // A code page 936 character takes at most two bytes, so eight leave room for one converted
    // character.
    char buffer[8];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        return "?";
    }
    return std::string(buffer, static_cast<std::size_t>(out - buffer));
}
