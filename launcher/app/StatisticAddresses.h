#pragma once

#include <QString>

// The current user's device code: 32 lowercase hexadecimal digits, the MD5 of a GUID kept in
// the registry and made on first use.
QString GetDeviceCode();

// The requests' full addresses on the client host; empty when over 511 characters.
QString InstallStatisticAddress(quint32 count, const QString& deviceCode);
QString UninstallStatisticAddress(quint32 count);
QString UpdateStatisticAddress(quint32 count);
QString PortalStatisticAddress(quint32 count);
QString ActiveStatisticAddress(quint32 count, quint32 apartDays, quint32 keepDays, quint32 weekDays,
                               const QString& installDay, const QString& deviceCode);
