#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The four values the launcher hands over: package address, version, display name, game tag.
struct UpdaterArguments {
    QString url;
    QString version;
    QString displayName;
    QString tag;
};

// From the program's argument vector (its own path first). Nothing for any other count of
// values, a value too long for its buffer, or a tag or version that is no plain file name.
std::optional<UpdaterArguments> ParseUpdaterArguments(const QStringList& arguments);
