#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows code pages, named by their Windows numbers (936, 1252, 65001...), converted with
// glibc iconv. An unknown code page gives an empty result, as the Windows calls fail.
namespace codepage {

// The system "ANSI" (and "OEM") code page: 936 (GBK), the players' own, unless VEK_CODEPAGE
// names another ASCII-based code page iconv can convert. Read on every call so a changed
// environment takes effect at once; a garbage or unknown value keeps 936.
int ansiCodePage();

// Characters the code page lacks become '?', one per character (a surrogate pair is one).
QByteArray fromUnicode(QStringView text, int codePage);
// Bytes the code page cannot decode become U+FFFD, one per byte, so nothing is dropped unseen.
QString toUnicode(QByteArrayView bytes, int codePage);

QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

}  // namespace codepage
