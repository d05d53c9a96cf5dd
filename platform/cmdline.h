#pragma once

#include <QStringList>
#include <QStringView>

// Splits a command line into arguments the way CommandLineToArgvW does: blanks (space, TAB)
// outside quotes separate; backslashes count only in front of a quote; a doubled quote inside
// quotes is a literal quote. The first token is read like a program name: unquoted it ends at
// the first blank with quotes and backslashes taken literally, quoted it ends at the next quote.
// Unlike Windows, leading blanks are skipped rather than giving an empty first argument, so an
// updater line whose address is missing arrives one value short, and an empty line gives none.
QStringList splitCommandLine(QStringView commandLine);
