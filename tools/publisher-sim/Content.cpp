/*
 * Maps a request path to a file under a role's folder, names the file's media type and reads its
 * bytes. resolveContent rejects NUL bytes and ".." before touching the disk. It then resolves
 * symbolic links with fs::canonical and requires the result to stay under the canonical folder. A
 * directory stands for its index.html.
 */
#include "Content.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Compares whole path elements, not characters: root "/srv/a" does not contain "/srv/ab/x", even
// though the string is a prefix.
bool isWithin(const fs::path& root, const fs::path& candidate) {
    const auto [rootEnd, candidateEnd] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

std::optional<fs::path> canonicalWithin(const fs::path& root, const fs::path& candidate) {
    std::error_code error;
    // canonical fails on a missing file, so a missing file and an escaping link both give nothing.
    fs::path resolved = fs::canonical(candidate, error);
    if (error || !isWithin(root, resolved)) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace

std::optional<fs::path> resolveContent(const fs::path& roleFolder, const std::string& requestPath) {
    if (requestPath.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // relative_path drops a leading "/", so "/a/b" joins below the root as "a/b" rather than
    // replacing it.
    fs::path relative = fs::path(requestPath).relative_path();
    if (std::find(relative.begin(), relative.end(), "..") != relative.end()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path root = fs::canonical(roleFolder, error);
    if (error) {
        return std::nullopt;
    }
    std::optional<fs::path> file = canonicalWithin(root, root / relative);
    if (file && fs::is_directory(*file, error)) {
        // index.html is checked again, as it may itself be a link out of the folder.
        file = canonicalWithin(root, *file / "index.html");
    }
    if (!file || !fs::is_regular_file(*file, error)) {
        return std::nullopt;
    }
    return file;
}

std::string contentTypeFor(const fs::path& file) {
    // The publisher's pages also go by names without an extension and by ".do" names.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
        {"", "text/html"},
        {".do", "text/html"},
        {".htm", "text/html"},
        {".html", "text/html"},
        // A browser applies a style sheet only when it comes as one.
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".txt", "text/plain"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".zip", "application/zip"},
    }};
    std::string extension = file.extension().string();
    // Lower-cased first, so "Index.HTML" matches ".html".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes) {
        if (extension == known) {
            return std::string(type);
        }
    }
    return "application/octet-stream";
}

std::optional<std::string> readContent(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return std::move(bytes).str();
}
