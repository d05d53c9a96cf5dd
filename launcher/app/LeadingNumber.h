#pragma once

#include <QStringView>

// The C library's reading of a decimal: leading blanks, an optional sign, then the digits up
// to the first non-digit; clamped to the 32-bit range; no digits read as 0.
qint32 LeadingInt(QStringView text);
