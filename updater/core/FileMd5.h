#pragma once

#include <QByteArray>
#include <QString>

// The MD5 of the file's bytes as 32 lower-case hexadecimal digits, as the update list writes
// them; empty when the file cannot be opened or read through.
QByteArray FileMd5(const QString& path);
