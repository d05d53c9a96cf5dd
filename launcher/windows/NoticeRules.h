#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// The publisher's notice: its file, the rules that decide whether it is shown, and how its
// texts are cut for the pop-up. No windows here.

// The fetched text must leave room for its terminator in this many characters.
inline constexpr int kNoticeBufferChars = 1024;

// The seven "|"-separated fields of a notice file, each cut to its limit.
struct Notice {
    QString id;
    QString expiry;  // year-month-day, the last day it is shown
    QString title;
    QString link;
    QString text;
    QString picture;  // empty for none
    int repeat = 0;   // how many more times it comes back in one run of the launcher
};

// What was remembered of the last notice shown: the record and "1" or "0" for dismissed.
struct RememberedNotice {
    QString record;
    QString enabled;
};

enum class NoticeCheck { Valid, NoText, Dismissed, MissingSeparator, Expired };

struct NoticeReading {
    NoticeCheck check = NoticeCheck::NoText;
    Notice notice;
};

// Whether the fetched text is a notice to show on `today`, and its fields when it is. A text
// the player dismissed stays dismissed as long as the remembered record occurs in it.
NoticeReading ReadNotice(QStringView fetched, const RememberedNotice& remembered, QDate today);

// The notice text as remembered: profile values cannot hold line breaks, so each becomes a
// blank, here and where a fetched text is compared with the record.
QString NoticeRecord(QStringView fetched);

enum class NoticeLayout { PictureOnly, PictureAndText, TextOnly };
NoticeLayout LayoutOf(const Notice& notice);

// The body text as the layout shows it: the first `maxChars` characters and "...", always.
inline constexpr int kPictureLayoutTextChars = 54;
inline constexpr int kTextLayoutTextChars = 71;
QString ShownNoticeText(const QString& text, int maxChars);
