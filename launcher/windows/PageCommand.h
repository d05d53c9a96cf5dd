#pragma once

#include <QString>
#include <QStringView>

// What the login page asks for through an "app:" address: the command is named by the eight
// characters from position 6; what follows depends on the command.
struct PageCommand {
    enum Kind { LoadGame, OpenUrls, DelCache, ExitGame, Unknown };
    Kind kind = Unknown;
    // "loadgame": the account text as written (positions 15 up to the first "|" from there)
    // and the game address after that "|"; both empty without such a "|".
    QString accountText;
    QString gameAddress;
    // "openurls": the text after the first "|" from position 14; empty without one.
    QString target;
};

PageCommand ParsePageCommand(QStringView address);

// The account text as it goes to the main window: percent escapes are undone when there are
// any, through the ANSI code page and then read as UTF-8. A text that does not fit the 255
// bytes of the decoding buffer in that code page is kept as written.
QString DecodeAccountText(const QString& accountText);

// A decoded account text as server and account: split at the last "-". A server name holding
// "》" is the four characters after its first one, as the servers name themselves.
struct LoginAccount {
    QString server;
    QString account;
};
LoginAccount SplitAccountText(const QString& decoded);

// "openurls" targets that would open a blank page open nothing.
bool OpensInPlayersBrowser(const QString& target);
