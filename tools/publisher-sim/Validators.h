#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What an answer says about the representation it carries, for a client that resumes a
// download to send back in If-Range: the rest is asked for only from the same bytes.
struct Validators {
    std::string entityTag;                    // strong, with its quotes
    std::optional<std::string> lastModified;  // an HTTP-date; none for bytes that are no file
};

// A strong entity tag of exactly these bytes: a change of any byte changes it, so a client
// resuming against a file that changed starts again from zero.
std::string entityTagOf(std::string_view bytes);

// The file's modification time as an HTTP-date ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing
// when it cannot be read.
std::optional<std::string> lastModifiedOf(const std::filesystem::path& file);
