#include "UpdaterArguments.h"

namespace {

constexpr int kUpdaterValues = 4;
// Characters each value may have, its terminator not counted.
constexpr qsizetype kMaxUrlChars = 511;
constexpr qsizetype kMaxVersionChars = 63;
constexpr qsizetype kMaxNameChars = 127;
// The tag plus ".exe" had to fit 32 characters.
constexpr qsizetype kMaxTagChars = 27;

}  // namespace

std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList& arguments) {
    if (arguments.size() - 1 != kUpdaterValues) {
        return std::nullopt;
    }
    UpdaterArguments values{arguments[1], arguments[2], arguments[3], arguments[4]};
    if (values.url.size() > kMaxUrlChars || values.version.size() > kMaxVersionChars ||
        values.displayName.size() > kMaxNameChars || values.tag.size() > kMaxTagChars) {
        return std::nullopt;
    }
    // The tag names the program started after the install and, with the version, the package's
    // folder and file: neither may be a path.
    if (values.tag.isEmpty() || values.tag == u"." || values.tag == u".." || values.tag.contains(u'/') ||
        values.tag.contains(QChar(0)) || values.version.contains(u'/')) {
        return std::nullopt;
    }
    return values;
}
