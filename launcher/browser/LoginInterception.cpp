#include "LoginInterception.h"

#include "endpoints.h"

#include <QStringList>

namespace {

constexpr qsizetype kInspectedLength = 55;

QStringList patterns(std::initializer_list<const char*> paths) {
    QStringList result;
    for (const char* path : paths) {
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
