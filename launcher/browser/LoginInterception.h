#pragma once

#include <QString>
#include <QStringView>

// Which addresses of the login pages the launcher takes over. Compared case-sensitively,
// character by character, on the address as the browser gives it.

// A page command: the first four characters are exactly "app:".
bool IsPageCommand(QStringView address);
// An external account's authorisation page on the external-login host (QQ, Weibo, WeChat),
// anywhere in the address.
bool IsExternalAuthorisation(QStringView address);
// A finished external-account login: a callback of the external-login host within the first
// 55 characters, which is all of the address that is looked at.
bool IsExternalLoginCompletion(QStringView address);
// The start of an address that the completion patterns are looked for in.
QStringView LoggedAddressPart(QStringView address);
// That start as the login's diagnostics show it: the values of its query are masked, since a
// callback's carry the external service's one-time login code.
QString LoggedAddress(QStringView address);
