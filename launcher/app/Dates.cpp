/*
 * Formats local and UTC dates as text, and compares texts of up to three numbers joined by a
 * separator. CompareDottedNumbers cuts both texts at their first blank and splits them at up to
 * two separators. It then compares the pieces in order through difference, which reads each
 * piece's leading number with readNumber. The first piece that is unequal or refused decides the
 * result.
 */
#include "Dates.h"

namespace {

constexpr qsizetype kMaxDottedChars = 15;
constexpr int kMaxDigits = 7;

// A signed decimal read from the start of `text`: blanks, an optional sign, then digits up to
// the first non-digit (no digits reads as 0). No value when it has more than kMaxDigits digits.
std::optional<int> readNumber(QStringView text) {
    // Example: "  -12x" skips the blanks, notes the sign and stops at "x", giving -12. A lone "-"
    // has no digits and reads as 0.
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        ++at;
    }
    int value = 0;
    int digits = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // An eighth digit is refused, so value stays at or below 9999999 and value * 10 can never
        // overflow an int.
        if (++digits > kMaxDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[at].unicode() - u'0');
    }
    return negative ? -value : value;
}

QStringView cutAtBlank(QStringView text) {
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

// Compares the numbers that start two texts; nullopt when either is refused.
std::optional<int> difference(QStringView a, QStringView b) {
    const auto first = readNumber(a);
    const auto second = readNumber(b);
    if (!first || !second) {
        return std::nullopt;
    }
    return *first - *second;
}

}  // namespace

QString FormatLocalDate(std::optional<QDate> date, bool withDay) {
    const QDate day = date.value_or(QDate::currentDate());
    return withDay ? QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day())
                   : QString::asprintf("%04d-%02d", day.year(), day.month());
}

QString FormatUtcDay(const QDateTime& now) {
    const QDate day = now.toUTC().date();
    // "%4d" pads a year under 1000 with blanks, not zeros.
    return QString::asprintf("%4d%02d%02d", day.year(), day.month(), day.day());
}

std::optional<int> CompareDottedNumbers(QStringView a, QStringView b, QChar separator) {
    if (a.isNull() || b.isNull()) {
        // A null text is smaller than a present one, and two null texts are equal.
        return a.isNull() && b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    a = cutAtBlank(a);
    b = cutAtBlank(b);
    if (a.size() > kMaxDottedChars || b.size() > kMaxDottedChars) {
        return std::nullopt;
    }
    const qsizetype a1 = a.indexOf(separator);
    const qsizetype b1 = b.indexOf(separator);
    if (a1 < 0) {
        return b1 < 0 ? 0 : -1;
    }
    if (b1 < 0) {
        return 1;
    }
    const auto first = difference(a.left(a1), b.left(b1));
    if (!first || *first != 0) {
        return first;
    }
    const qsizetype a2 = a.indexOf(separator, a1 + 1);
    const qsizetype b2 = b.indexOf(separator, b1 + 1);
    if (a2 < 0) {
        return b2 < 0 ? 0 : -1;
    }
    if (b2 < 0) {
        return 1;
    }
    // Example: "2024-03-10" against "2024-04-01" gives 2024 - 2024 = 0 for the first pieces, then
    // 3 - 4 = -1 here, which is returned.
    const auto second = difference(a.mid(a1 + 1, a2 - a1 - 1), b.mid(b1 + 1, b2 - b1 - 1));
    if (!second || *second != 0) {
        return second;
    }
    return difference(a.mid(a2 + 1), b.mid(b2 + 1));
}
