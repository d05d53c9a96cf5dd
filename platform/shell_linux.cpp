#include "shell.h"

#include <QProcess>
#include <QUrl>

bool openInDefaultBrowser(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        return false;
    }
    // The encoded form has no blanks or quotes, and it travels as one argument.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
