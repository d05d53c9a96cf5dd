#pragma once

#include <QString>

// Opens a web address in the user's default browser (the shell's "open" verb).
// Only http and https addresses are opened: outside input must never start a program
// or open a local file this way. False when refused or when no opener could be started.
bool openInDefaultBrowser(const QString& address);
