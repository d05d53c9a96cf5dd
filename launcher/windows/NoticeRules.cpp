#include "NoticeRules.h"

#include "Dates.h"
#include "LeadingNumber.h"

#include <QList>

namespace {

// Every field but the last, in order, with the number of characters it keeps; a longer field
// is cut rather than refused, so one careless field does not cost the whole notice.
constexpr int kIdChars = 31;
constexpr int kExpiryChars = 15;
constexpr int kTitleChars = 63;
constexpr int kAddressChars = 511;
constexpr int kTextChars = 511;
constexpr int kLeadingFields = 6;

}  // namespace

QString NoticeRecord(QStringView fetched) {
    QString record = fetched.toString();
    record.replace(u'\r', u' ').replace(u'\n', u' ');
    return record;
}

NoticeReading ReadNotice(QStringView fetched, const RememberedNotice& remembered, QDate today) {
    NoticeReading reading;
    if (fetched.isEmpty()) {
        return reading;
    }
    if (!remembered.record.isEmpty() && NoticeRecord(fetched).contains(remembered.record) &&
        remembered.enabled == u"0") {
        reading.check = NoticeCheck::Dismissed;
        return reading;
    }
    // The repeat count is the rest of the text, whatever "|" it holds.
    QList<QStringView> fields;
    qsizetype from = 0;
    for (int i = 0; i < kLeadingFields; ++i) {
        const qsizetype bar = fetched.indexOf(u'|', from);
        if (bar < 0) {
            reading.check = NoticeCheck::MissingSeparator;
            return reading;
        }
        fields.append(fetched.mid(from, bar - from));
        from = bar + 1;
    }
    Notice& notice = reading.notice;
    notice.id = fields[0].left(kIdChars).toString();
    notice.expiry = fields[1].left(kExpiryChars).toString();
    // An expiry that cannot be read is no promise that the notice is still current.
    const std::optional<int> afterExpiry =
        CompareDottedNumbers(FormatLocalDate(today, true), notice.expiry, u'-');
    if (!afterExpiry || *afterExpiry > 0) {
        reading.check = NoticeCheck::Expired;
        return reading;
    }
    notice.title = fields[2].left(kTitleChars).toString();
    notice.link = fields[3].left(kAddressChars).toString();
    notice.text = fields[4].left(kTextChars).toString();
    notice.picture = fields[5].left(kAddressChars).toString();
    notice.repeat = LeadingInt(fetched.mid(from));
    reading.check = NoticeCheck::Valid;
    return reading;
}

NoticeLayout LayoutOf(const Notice& notice) {
    if (notice.picture.isEmpty()) {
        return NoticeLayout::TextOnly;
    }
    return notice.text.isEmpty() ? NoticeLayout::PictureOnly : NoticeLayout::PictureAndText;
}

QString ShownNoticeText(const QString& text, int maxChars) {
    return text.left(maxChars) + QStringLiteral("...");
}
