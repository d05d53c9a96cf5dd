/*
 * Decides which page addresses the launcher takes over and shortens them for logs. Page commands
 * are matched by prefix, and external-login authorisation and completion by substring patterns
 * built once from the external-login host. The logged form is cut to the first 55 characters with
 * its query values masked. Completion is judged on that same cut part, while authorisation looks
 * at the whole address.
 */
#include "LoginInterception.h"

#include "endpoints.h"

#include <QStringList>

namespace {

constexpr qsizetype kInspectedLength = 55;

QStringList patterns(std::initializer_list<const char*> paths) {
    QStringList result;
    for (const char* path : paths) {
        // Each pattern starts at "://", so any scheme matches, but the host must be followed
        // directly by the path; a port between them would not match.
        result << "://" + endpoints::externalLoginHost() + QString::fromLatin1(path);
    }
    return result;
}

bool containsAny(QStringView text, const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (text.contains(candidate, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsPageCommand(QStringView address) {
    return address.startsWith(u"app:", Qt::CaseSensitive);
}

bool IsExternalAuthorisation(QStringView address) {
    static const QStringList kAuthorisation =
        patterns({"/qzone/redirectToAuthorize.do?params=", "/weibo/redirectToAuthorize.do?params=",
                  "/weixin/redirectToAuthorize.do?params"});
    return containsAny(address, kAuthorisation);
}

bool IsExternalLoginCompletion(QStringView address) {
    static const QStringList kCompletion = patterns({"/qzone/callback.do?code=", "/weibo/callback.do?state",
                                                     "/qzone/extAutoBind.do", "/weixin/callback.do?code="});
    return containsAny(LoggedAddressPart(address), kCompletion);
}

QStringView LoggedAddressPart(QStringView address) {
    return address.left(kInspectedLength);
}

QString LoggedAddress(QStringView address) {
    QString logged = LoggedAddressPart(address).toString();
    const qsizetype query = logged.indexOf(u'?');
    if (query < 0) {
        return logged;
    }
    QStringList parameters = logged.mid(query + 1).split(u'&');
    for (QString& parameter : parameters) {
        const qsizetype equals = parameter.indexOf(u'=');
        if (equals >= 0 && equals + 1 < parameter.size()) {
            parameter = parameter.left(equals + 1) + u'*';
        }
    }
    return logged.left(query + 1) + parameters.join(u'&');
}
