/*
 * Turns a QUrl into the engine's string form and sorts schemes into those the engine loads.
 */
#include "CefUrl.h"

#include <QStringList>

CefString ToCefString(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded | QUrl::DecodeReserved);
}

bool IsWebScheme(const QString& scheme) {
    // Matched without regard to case, so "HTTP" counts as a web scheme.
    static const QStringList kWebSchemes{"http", "https", "about", "data", "blob", "file", "qrc", "chrome"};
    return kWebSchemes.contains(scheme, Qt::CaseInsensitive);
}
