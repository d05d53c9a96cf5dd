#pragma once

#include <string>
#include <string_view>

#include <iconv.h>

// UTF-8 text in code page 936, the summary's encoding.
class Cp936Encoder {
public:
    Cp936Encoder();
    ~Cp936Encoder();
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    // One character at a time, so each one the code page lacks, and each byte that starts no
    // UTF-8 character, becomes exactly one "?".
    std::string encode(std::string_view utf8);

private:
    std::string encodeOne(std::string_view character);

    iconv_t m_handle;
};
