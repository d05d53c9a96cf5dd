#include "UpdaterArguments.h"

#include "platform/cmdline.h"

namespace {

constexpr int kUpdaterValues = 4;
// Characters each value may have, its terminator not counted.
constexpr qsizetype kMaxUrlChars = 511;
constexpr qsizetype kMaxVersionChars = 63;
constexpr qsizetype kMaxNameChars = 127;
// The tag plus ".exe" had to fit 32 characters.
constexpr qsizetype kMaxTagChars = 27;
constexpr qsizetype kMaxCommandLineChars = 511;

// The tag names the program started after the install and, with the version, the package's
// folder and file: neither may be a path.
bool IsPartOfAName(const QString& text) {
    return !text.isEmpty() && !text.contains(u'/') && !text.contains(QChar(0));
}

bool IsTag(const QString& tag) {
    return tag.size() <= kMaxTagChars && IsPartOfAName(tag) && tag != u"." && tag != u"..";
}

}  // namespace

std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList& arguments) {
    if (arguments.size() - 1 != kUpdaterValues) {
        return std::nullopt;
    }
    UpdaterArguments values{arguments[1], arguments[2], arguments[3], arguments[4]};
    if (values.url.isEmpty() || values.url.size() > kMaxUrlChars ||
        values.version.size() > kMaxVersionChars || values.displayName.isEmpty() ||
        values.displayName.size() > kMaxNameChars) {
        return std::nullopt;
    }
    if (!IsTag(values.tag) || !IsPartOfAName(values.version)) {
        return std::nullopt;
    }
    return values;
}

std::optional<QString> HandOverTag(const QStringList& arguments) {
    if (arguments.size() - 1 != kUpdaterValues || !IsTag(arguments[4])) {
        return std::nullopt;
    }
    return arguments[4];
}

std::optional<QString> UpdaterCommandLine(const UpdaterArguments& values) {
    const QString line = QStringList{values.url, values.version, values.displayName, values.tag}.join(u' ');
    if (line.size() > kMaxCommandLineChars) {
        return std::nullopt;
    }
    // Read back as the updater reads its own line, after its own path.
    const std::optional<UpdaterArguments> read =
        ParseUpdaterArguments(QStringList{QStringLiteral("Update")} + splitCommandLine(line));
    if (!read || *read != values) {
        return std::nullopt;
    }
    return line;
}

QString UpdaterGuardName(const QString& tag) {
    return QStringLiteral("SingleVantor") + tag;
}
