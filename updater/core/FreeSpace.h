#pragma once

#include <QString>

#include <optional>

// The bytes an unprivileged writer may still use on the file system holding `folder`; nothing
// when the system cannot tell.
std::optional<quint64> FreeBytesFor(const QString& folder);
