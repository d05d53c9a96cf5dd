#pragma once

#include <QString>

#include <optional>

// Loads the version library at `path` into this process and calls its Version::getVersion();
// nothing when it cannot be loaded or has no such function. The library's own code runs here:
// only a process that does nothing else calls this.
std::optional<qint32> CallVersionLibrary(const QString& path);
