/*
 * Resolves the two statistics file paths and reads and writes profile keys, parsing counters and
 * the week mask from the stored text.
 */
#include "settings.h"

#include "LeadingNumber.h"
#include "Paths.h"
#include "platform/folders.h"
#include "platform/profile.h"

namespace settings {

QString userStatisticFilePath() {
    const QString folder = folders::localAppData() + '/' + kUserStatisticFolder.toString();
    // This runs on every path request, so the folder chain is made again if it was removed.
    CreateFolderTree(folder);
    return folder + '/' + kStatisticFile.toString();
}

QString programStatisticFilePath() {
    QString path;
    GetProgramDataFilePath(path, kStatisticFile);
    return path;
}

QString readSetting(const QString& file, const ProfileKey& key) {
    return profile::readString(file, key.section, key.key, key.defaultValue, key.maxChars + 1);
}

bool writeSetting(const QString& file, const ProfileKey& key, QStringView value) {
    return profile::writeString(file, key.section, key.key, value);
}

qint32 readCounter(const QString& file, const ProfileKey& key) {
    return LeadingInt(readSetting(file, key));
}

quint32 readWeekdays(const QString& file) {
    const qint32 mask = readCounter(file, user::kWeekdays);
    // 128 still passes although it is bit 7; the week rule's mask drops that bit.
    return mask < 0 || mask > 128 ? 0 : static_cast<quint32>(mask);
}

}  // namespace settings
