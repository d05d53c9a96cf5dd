#include "VersionScale.h"

#include <QList>

#include <algorithm>
#include <array>

namespace {

struct Group {
    qint32 weight;
    qint64 largest;
};

// Major's limit is what keeps the whole scale below 2^31.
constexpr std::array<Group, 4> kGroups{{{10'000'000, 213}, {100'000, 99}, {1'000, 99}, {1, 999}}};

bool isDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Capped just above `largest` as the digits come, so a run of any length cannot overflow.
qint64 readCapped(QStringView digits, qint64 largest) {
    qint64 number = 0;
    for (const QChar c : digits) {
        number = std::min(number * 10 + (c.unicode() - u'0'), largest + 1);
    }
    return number;
}

}  // namespace

ScaledVersion VersionOnScale(QStringView dotted) {
    const QList<QStringView> parts = dotted.split(u'.');
    if (parts.size() != qsizetype(kGroups.size()) || !std::all_of(parts.begin(), parts.end(), isDigits)) {
        return {};
    }
    qint32 value = 0;
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        const qint64 number = readCapped(parts[qsizetype(i)], kGroups[i].largest);
        if (number > kGroups[i].largest) {
            return {VersionScaleStatus::PartOutOfRange, 0};
        }
        value += static_cast<qint32>(number) * kGroups[i].weight;
    }
    return {VersionScaleStatus::OnScale, value};
}
