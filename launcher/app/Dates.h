#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// "%04d-%02d-%02d" with the day, "%04d-%02d" without; today's local date when none is given.
QString FormatLocalDate(std::optional<QDate> date, bool withDay);

// The UTC day of `now` as eight digits YYYYMMDD (the "installDay" format).
QString FormatUtcDay(const QDateTime& now = QDateTime::currentDateTimeUtc());

// Compares texts of up to three numbers joined by `separator` (dates written with "-"):
// negative, 0 or positive. A null text is smaller than a present one. Texts are cut at their
// first blank; a text longer than 15 characters or a number of more than 7 digits is refused
// with no result, so an unreadable date never compares as equal or earlier by accident.
std::optional<int> CompareDottedNumbers(QStringView a, QStringView b, QChar separator);
