#include "platform/profile.h"

#include "platform/FileLock.h"
#include "platform/codepage.h"
#include "platform/profile_lines.h"
#include "platform/profile_syntax.h"
#include "platform/state_file.h"

#include <optional>

namespace profile {

namespace {

// Windows drops spaces, and only spaces, around the section and key parameters.
QStringView stripSpaces(QStringView text) {
    while (text.startsWith(u' ')) {
        text = text.sliced(1);
    }
    while (text.endsWith(u' ')) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> lookUp(const QString& filePath, QStringView section, QStringView key) {
    const std::optional<QByteArray> bytes = state_file::read(filePath);
    if (!bytes) {
        return std::nullopt;
    }
    const Place place =
        locate(Lines(*bytes, codepage::ansiCodePage()), stripSpaces(section), stripSpaces(key));
    if (place.key < 0) {
        return std::nullopt;
    }
    return place.value;
}

quint32 parseInt(QStringView text) {
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) {
        text = text.sliced(1);
    }
    // Unsigned arithmetic wraps modulo 2^32, as Windows does instead of clamping.
    quint32 number = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            break;
        }
        number = number * 10 + (c.unicode() - u'0');
    }
    return negative ? 0u - number : number;
}

bool hasLineBreak(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace

QString readString(const QString& filePath, QStringView section, QStringView key, QStringView defaultValue,
                   int bufferChars) {
    if (bufferChars <= 0) {
        return {};
    }
    QStringView fallback = defaultValue;
    while (fallback.endsWith(u' ')) {
        fallback.chop(1);
    }
    QString value = lookUp(filePath, section, key).value_or(fallback.toString());
    value.truncate(bufferChars - 1);
    return value;
}

quint32 readInt(const QString& filePath, QStringView section, QStringView key, qint32 defaultValue) {
    const std::optional<QString> value = lookUp(filePath, section, key);
    // Windows leaves "k=" unrecorded; read as "not set", so the caller's default applies.
    if (!value || value->isEmpty()) {
        return static_cast<quint32>(defaultValue);
    }
    return parseInt(*value);
}

bool writeString(const QString& filePath, QStringView section, QStringView key, QStringView value) {
    // Windows writes a CR or LF verbatim and so splits the line, leaving a broken file for
    // every later read; refusing it is a deliberate change.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        return false;
    }
    // Held from the read to the rename, or two writers each keep only their own key.
    const FileLock lock(filePath);
    if (!lock.held()) {
        return false;
    }
    // A file we cannot read must not be replaced by one holding only the new key.
    const std::optional<QByteArray> old = state_file::read(filePath);
    if (!old) {
        return false;
    }

    Lines lines(*old, codepage::ansiCodePage());
    const QStringView sectionName = stripSpaces(section);
    const QStringView keyName = stripSpaces(key);
    const Place place = locate(lines, sectionName, keyName);
    if (place.key >= 0) {
        // Everything up to the '=' stays as it was, the key's spelling included.
        const QString line = lines.text(place.key);
        lines.replace(place.key, line.first(line.indexOf(u'=') + 1) + value.toString());
    } else if (place.section >= 0) {
        // After the section's last key rather than its last line: blank and comment lines at
        // the end of a section usually introduce the next one.
        lines.insert(place.lastEntry + 1, keyName.toString() + u'=' + value.toString());
    } else {
        lines.insert(lines.count(), u'[' + sectionName.toString() + u']');
        lines.insert(lines.count(), keyName.toString() + u'=' + value.toString());
    }

    return state_file::replace(filePath, lines.bytes());
}

}  // namespace profile
