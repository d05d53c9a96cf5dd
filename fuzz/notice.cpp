// The publisher's notice text against what was remembered of the last one shown.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "launcher/windows/NoticeRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    RememberedNotice remembered;
    remembered.record = input.textField();
    remembered.enabled = input.textField();
    // A date that does not parse as ISO falls back to a fixed day, so every run reads the notice
    // against a valid today.
    QDate today = QDate::fromString(input.textField(), Qt::ISODate);
    if (!today.isValid()) {
        today = QDate(2024, 6, 1);
    }
    const QString fetched = QString::fromUtf8(input.rest());

    const NoticeReading reading = ReadNotice(fetched, remembered, today);
    // Whatever the reading, the record made from the fetched text must have exactly as many
    // characters as that text.
    FuzzCheck(NoticeRecord(fetched).size() == fetched.size(), "a record of another length than its text");
    // A Dismissed reading is allowed only when the remembered enabled field is exactly "0".
    if (reading.check == NoticeCheck::Dismissed) {
        FuzzCheck(remembered.enabled == u"0", "dismissed without the player dismissing it");
    }
    if (reading.check != NoticeCheck::Valid) {
        return 0;
    }
    const Notice& notice = reading.notice;
    FuzzCheck(notice.id.size() <= 31 && notice.expiry.size() <= 15 && notice.title.size() <= 63 &&
                  notice.link.size() <= 511 && notice.text.size() <= 511 && notice.picture.size() <= 511,
              "a notice field over its limit");
    // Seven fields need at least six '|' separators, so a Valid reading from fewer would mean
    // fields were invented.
    FuzzCheck(fetched.count(u'|') >= 6, "a notice with fewer than seven fields");
    for (const int chars : {kPictureLayoutTextChars, kTextLayoutTextChars}) {
        // At either layout's width, the shown text may exceed its character count by at most
        // three.
        FuzzCheck(ShownNoticeText(notice.text, chars).size() <= chars + 3, "a shown text over its room");
    }
    const NoticeLayout layout = LayoutOf(notice);
    // The layout is TextOnly exactly when the picture field is empty, in both directions.
    FuzzCheck((layout == NoticeLayout::TextOnly) == notice.picture.isEmpty(),
              "a picture layout without a picture");
    return 0;
}
