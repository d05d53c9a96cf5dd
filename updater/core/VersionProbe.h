#pragma once

#include <QString>

#include <optional>

// The argument that makes the updater print the version a version library reports and end.
inline constexpr char kVersionLibraryArgument[] = "--version-library";

// The version the library at `library` reports, read by running `probe --version-library
// <library>`: the library's code runs in that process, so that a library that crashes or
// hangs costs the caller nothing, and a library loaded once is never mistaken for the file
// that replaced it. Nothing when the probe does not print a version within a few seconds.
std::optional<qint32> ProbeLibraryVersion(const QString& probe, const QString& library);
