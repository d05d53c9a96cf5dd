/*
 * Skips blanks, reads one sign and the digits, and clamps the result to the 32-bit range.
 */
#include "LeadingNumber.h"

#include <algorithm>
#include <limits>

qint32 LeadingInt(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        ++at;
    }
    // Clamped as the digits come, so any number of them never overflows.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = std::min(limit, value * 10 + (text[at].unicode() - u'0'));
    }
    // One past the maximum lets a negative reach the minimum: "-9999999999" clamps to 2147483648,
    // giving -2147483648; unsigned, the same digits give 2147483647.
    value = negative ? -value : std::min(value, limit - 1);
    return static_cast<qint32>(value);
}
