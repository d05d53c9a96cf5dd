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

// Reads a feed reply: the JSON is parsed as the UTF-8 it came as, then each string passes
// through the OEM code page, so characters the players' code page lacks arrive altered. A reply
// nested deeper than any feed is unusable.
FeedReply ParseFeedReply(const QString& replyText);
