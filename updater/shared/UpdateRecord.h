#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// What the player's data remembers of the last update that failed, so that an announcement
// whose update failed is not handed over again at every start: the player would otherwise
// see the updater fail, the launcher start and hand over again, round after round, and never
// reach the game.
struct UpdateAnnouncement {
    QString version;
    QString address;
};

struct RememberedFailure {
    QDateTime at;
    QString reason;
};

// The same announcement is tried again once this long has passed since it failed: long enough
// that a player is not sent round the failure again in an evening, short enough that a
// package the publisher mended reaches every player the same day. Any other announcement is
// tried at once.
inline constexpr std::chrono::hours kFailedUpdateHoldBack{6};

// The record of one game's updates (its tag) in one program folder, kept in a profile file of
// the player's.
class UpdateRecord {
public:
    UpdateRecord(QString filePath, QString tag, QString programFolder);

    // $XDG_DATA_HOME/Vantor/Halvard/Update.ini, the player's own.
    static QString DefaultFilePath();

    // Remembers that the update to `announcement` failed at `now`, and why (a word or two for
    // diagnostics). False when the record could not be written.
    bool RememberFailure(const UpdateAnnouncement& announcement, const QString& reason, const QDateTime& now);
    // After a good update nothing of an earlier failure is held against the next one.
    void Forget();
    // The failure that holds `announcement` back at `now`: the same version at the same address
    // failed in this folder less than kFailedUpdateHoldBack ago (a failure recorded in the
    // future, by a clock set back since, holds nothing back).
    std::optional<RememberedFailure> HoldsBack(const UpdateAnnouncement& announcement,
                                               const QDateTime& now) const;

private:
    QString m_filePath;
    QString m_tag;
    QString m_programFolder;
};
