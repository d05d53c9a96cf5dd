#include "endpoints.h"

#include "BuildSettings.h"

namespace endpoints {

QString clientHost() {
    return QString::fromUtf8(build_settings::clientHost);
}
QString communityHost() {
    return QString::fromUtf8(build_settings::communityHost);
}
QString portalHost() {
    return QString::fromUtf8(build_settings::portalHost);
}
QString externalLoginHost() {
    return QString::fromUtf8(build_settings::externalLoginHost);
}

QStringList allowedDomains() {
    QStringList domains;
    for (const char* domain : build_settings::allowedDomains) {
        domains.append(QString::fromUtf8(domain));
    }
    return domains;
}

QString networkCheckAddress() {
    return QString::fromUtf8(build_settings::networkCheckUrl);
}

QString defaultLoginAddress() {
    return "https://" + communityHost() + "/yxvek/wd-nested";
}

QString hallPage() {
    return "http://" + clientHost() + "/webgame.htm";
}

QString portalStartPage() {
    return "http://" + portalHost() + "/";
}

QString homePage() {
    return "https://" + communityHost() + "/yxvek/";
}

QString forumPage() {
    return "http://" + communityHost() + "/forums/mtag-81938";
}

}  // namespace endpoints
