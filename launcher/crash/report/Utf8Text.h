#pragma once

#include <cstddef>
#include <string_view>

// Counting and cutting UTF-8 text by characters. A byte that starts no well-formed character
// counts as one.

bool IsContinuationByte(char byte);
std::size_t CharacterCount(std::string_view utf8);
// The first `count` characters.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count);
// The bytes of the character at the start of `text`, which must not be empty.
std::size_t Utf8CharacterLength(std::string_view text);
// The UTF-16 units `utf8` takes, the unit every path and command-line limit counts.
std::size_t Utf16Length(std::string_view utf8);
