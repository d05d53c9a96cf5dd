/*
 * Converts the build settings' host strings from UTF-8 to QString and joins each with a scheme and
 * a fixed path to form the publisher's addresses. Each call builds a fresh string.
 */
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

// Copies every entry of the build settings' domain list in order; an empty list gives an empty
// result.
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

// The hall page uses the client host, as remoteConfig and notice do. The login, home, forum, feed
// and help addresses use the community host.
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

QString buttonFeed() {
    return "http://" + communityHost() + "/webgame/home/api-wd-func-getWgjbBtnInfo-app-vek";
}

QString tipsFeed() {
    return "http://" + communityHost() + "/webgame/home/api-wd-func-getTipsInfo-app-vek";
}

QString remoteConfig() {
    return "http://" + clientHost() + "/update/Configvek.htm";
}

QString notice() {
    return "http://" + clientHost() + "/notice/vek.txt";
}

QString updateHelpPage() {
    return "https://" + communityHost() + "/forums/thread-63321720";
}

}  // namespace endpoints
