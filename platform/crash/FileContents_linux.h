#pragma once

#include <optional>
#include <string>

// Every byte of a file, read until EOF: files under /proc report no size. Empty when it cannot
// be opened or read.
std::optional<std::string> ReadFileContents(const std::string& path);
