/*
 * Remembers the last failed update per tag in a profile file and decides whether an announcement
 * is still held back by it. The failure time acts as the mark that makes the other keys count.
 * RememberFailure clears it before writing and sets it last. Forget clears only it. HoldsBack
 * ignores everything unless it parses.
 */
#include "UpdateRecord.h"

#include "platform/folders.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QStringView kFolderKey = u"folder";
constexpr QStringView kVersionKey = u"version";
constexpr QStringView kAddressKey = u"address";
constexpr QStringView kFailedAtKey = u"failedAt";
constexpr QStringView kReasonKey = u"failure";
// Room for the longest value each key holds, and its terminator.
constexpr int kValueChars = 1024;

}  // namespace

UpdateRecord::UpdateRecord(QString filePath, QString tag, QString programFolder)
    : m_filePath(std::move(filePath)), m_tag(std::move(tag)), m_programFolder(std::move(programFolder)) {}

QString UpdateRecord::DefaultFilePath() {
    return folders::localAppData() + QStringLiteral("/Vantor/Halvard/Update.ini");
}

bool UpdateRecord::RememberFailure(const UpdateAnnouncement& announcement, const QString& reason,
                                   const QDateTime& now) {
    if (!QDir().mkpath(QFileInfo(m_filePath).path())) {
        return false;
    }
    // The time goes last: a record cut short by a crash is then one that holds nothing back.
    profile::writeString(m_filePath, m_tag, kFailedAtKey, {});
    // The chain stops at the first failed write, so the time is never set over a partial record.
    return profile::writeString(m_filePath, m_tag, kFolderKey, m_programFolder) &&
           profile::writeString(m_filePath, m_tag, kVersionKey, announcement.version) &&
           profile::writeString(m_filePath, m_tag, kAddressKey, announcement.address) &&
           profile::writeString(m_filePath, m_tag, kReasonKey, reason) &&
           profile::writeString(m_filePath, m_tag, kFailedAtKey, now.toUTC().toString(Qt::ISODate));
}

void UpdateRecord::Forget() {
    if (QFileInfo::exists(m_filePath)) {
        // The other keys stay, but without a valid time HoldsBack returns nothing.
        profile::writeString(m_filePath, m_tag, kFailedAtKey, {});
    }
}

std::optional<RememberedFailure> UpdateRecord::HoldsBack(const UpdateAnnouncement& announcement,
                                                         const QDateTime& now) const {
    const auto read = [this](QStringView key) {
        return profile::readString(m_filePath, m_tag, key, u"", kValueChars);
    };
    // An empty or unreadable time gives an invalid QDateTime, so nothing is held back.
    QDateTime at = QDateTime::fromString(read(kFailedAtKey), Qt::ISODate);
    if (!at.isValid() || read(kFolderKey) != m_programFolder || read(kVersionKey) != announcement.version ||
        read(kAddressKey) != announcement.address) {
        return std::nullopt;
    }
    const qint64 elapsed = at.secsTo(now);
    // With a failure at 10:00 UTC, 15:59 gives 21540 seconds, still held back. 16:00 gives 21600,
    // tried again.
    if (elapsed < 0 || elapsed >= std::chrono::seconds(kFailedUpdateHoldBack).count()) {
        return std::nullopt;
    }
    return RememberedFailure{std::move(at), read(kReasonKey)};
}
