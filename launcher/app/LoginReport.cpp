#include "LoginReport.h"

#include "ProductVersion.h"
#include "endpoints.h"

#include <QUrl>

namespace {
constexpr qsizetype kMaxAddressChars = 511;
}

QString LoginReportAddress(QStringView caption, int captionCount) {
    const QStringView userId = caption.mid(caption.lastIndexOf(u'-') + 1);
    // The caption comes from another process's page: encoded, it can only ever be a value,
    // never another parameter or a different path.
    const QString encodedId = QString::fromLatin1(QUrl::toPercentEncoding(userId.toString()));
    // Joined, not formatted: an encoded id holds "%3D" and the like, which a later arg()
    // would take for one of its own markers.
    const QString address = "http://" + endpoints::clientHost() +
                            "/login.htm?tag=vek&ver=" + ProductVersion() + "&uid=" + encodedId +
                            "&index=" + QString::number(captionCount);
    return address.size() > kMaxAddressChars ? QString() : address;
}
