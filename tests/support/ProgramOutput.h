#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a short-lived program (xdotool, xprop, xwininfo) wrote to its standard output, trimmed;
// nothing when it failed or did not end within ten seconds.
std::optional<QString> ProgramOutput(const QString& program, const QStringList& arguments);
