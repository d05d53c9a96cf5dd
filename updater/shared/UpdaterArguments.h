#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The four values the launcher hands over: package address, version, display name, game tag.
// One rule for both programs: the launcher hands over only what the updater will take.
struct UpdaterArguments {
    QString url;
    QString version;
    QString displayName;
    QString tag;
    bool operator==(const UpdaterArguments&) const = default;
};

// From the program's argument vector (its own path first). Nothing for any other count of
// values, an empty value, a value too long for its buffer, or a tag or version that is no
// plain file name.
std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList& arguments);

// The tag of an argument vector of four values whose tag alone would be taken, whatever the
// other three are: the game whose launcher handed over, even when the updater refuses the rest.
std::optional<QString> HandOverTag(const QStringList& arguments);

// The line the launcher starts the updater with, the program's name not in front: the four
// values joined by blanks. Nothing when the updater would not read back exactly these values:
// one it refuses, a blank or a quote that would split or change one, or a line longer than
// the 511 characters the launcher's buffer holds.
std::optional<QString> UpdaterCommandLine(const UpdaterArguments& values);

// The name of the guard one updater of the game `tag` holds at a time, which the launcher asks
// before it hands over or recovers.
QString UpdaterGuardName(const QString& tag);
