#pragma once

#include "CefBase.h"

#include <QUrl>

// Internal to cef/: addresses as the engine writes them. Reserved characters stay literal (a
// "|" is a "|"), while escaped UTF-8 stays escaped; QUrl's other forms change one or the
// other, and page commands are parsed character by character.
CefString ToCefString(const QUrl& url);

// The schemes the engine itself loads. Any other address (a page command, a desktop protocol)
// is never handed to the desktop to open.
bool IsWebScheme(const QString& scheme);
