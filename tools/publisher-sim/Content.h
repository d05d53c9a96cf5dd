#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The file a decoded request path names below a role's folder; nothing for a missing file
// or for any path that would leave the folder, whether by ".." or by a symbolic link.
std::optional<std::filesystem::path> resolveContent(const std::filesystem::path& roleFolder,
                                                    const std::string& requestPath);

std::string contentTypeFor(const std::filesystem::path& file);

std::optional<std::string> readContent(const std::filesystem::path& file);
