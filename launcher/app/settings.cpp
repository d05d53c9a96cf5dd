#include "settings.h"

#include "paths.h"
#include "platform/folders.h"
#include "platform/profile.h"

#include <limits>

namespace settings {

QString userStatisticFilePath() {
    const QString folder = folders::localAppData() + '/' + kUserStatisticFolder.toString();
    CreateFolderTree(folder);
    return folder + '/' + kStatisticFile.toString();
}

QString programStatisticFilePath() {
    QString path;
    GetProgramFilePath(path, kStatisticFile);
    return path;
}

QString readSetting(const QString& file, const ProfileKey& key) {
    return profile::readString(file, key.section, key.key, key.defaultValue, key.maxChars + 1);
}

bool writeSetting(const QString& file, const ProfileKey& key, QStringView value) {
    return profile::writeString(file, key.section, key.key, value);
}

qint32 readCounter(const QString& file, const ProfileKey& key) {
    const QString text = readSetting(file, key).trimmed();
    qsizetype at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    // Clamped like the C library's conversion, so thirty-one digits never overflow.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = std::min(limit, value * 10 + (text[at].unicode() - '0'));
    }
    value = negative ? -value : std::min(value, limit - 1);
    return static_cast<qint32>(value);
}

quint32 readWeekdays(const QString& file) {
    const qint32 mask = readCounter(file, user::kWeekdays);
    return mask < 0 || mask > 128 ? 0 : static_cast<quint32>(mask);
}

}  // namespace settings
