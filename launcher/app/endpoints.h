#pragma once

#include <QString>
#include <QStringList>

// The publisher's hosts and fixed addresses. The hosts are build settings (with an optional
// ":port"); everything else is built from them here so every caller agrees.
namespace endpoints {
QString clientHost();
QString communityHost();
QString portalHost();
QString externalLoginHost();
// The publisher's three domains: only these may serve what the launcher downloads.
QStringList allowedDomains();
// The well-known address whose reachability means "the network works".
QString networkCheckAddress();
// The login page used when "Oraven.ini" names none.
QString defaultLoginAddress();
// The game hall: a page process on this address is the main window's hall page, not a tab.
QString hallPage();
// The portal's start page, opened in the player's browser.
QString portalStartPage();
// The game's home page and its forum, opened in the player's browser from the caption bar.
QString homePage();
QString forumPage();
// The two caption-bar feeds, and the remote configuration that names the current version.
QString buttonFeed();
QString tipsFeed();
QString remoteConfig();
// The publisher's notice, shown in the main window's pop-up.
QString notice();
// The help page offered when the updater cannot be started.
QString updateHelpPage();
}  // namespace endpoints
