#pragma once

#include <QByteArray>
#include <QString>

// What one feed reply gives: the link's text and address, the image address, and the flags.
struct FeedReply {
    // False when the reply was unusable or its "status" not the integer 1: nothing else is set.
    bool accepted = false;
    QString text;     // at most kMaxFeedTextChars, cut
    QString address;  // at most kMaxFeedAddressChars, else empty
    // The image address as the reply's bytes (code-page text, not yet a wide text); empty when
    // absent or not a string.
    QByteArray imageAddress;
    int updateFlag = 0;
    int showFlag = 0;
};

inline constexpr qsizetype kMaxFeedTextChars = 127;
inline constexpr qsizetype kMaxFeedAddressChars = 1023;

// Reads a feed reply as the launcher has always read it: the text goes through the OEM code
// page before the JSON parser sees it, and the strings come back out of that code page.
FeedReply ParseFeedReply(const QString& replyText);
