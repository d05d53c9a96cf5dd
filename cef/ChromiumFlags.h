#pragma once

#include "CefSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

// Internal to cef/: how switches and settings reach the engine, which reads its flags from one
// environment variable before its first object exists.

// "--name" or "--name=value" for each switch in order, then the language and the log level the
// settings ask for.
QStringList ChromiumFlags(const QList<QPair<QString, QString>>& switches, const CefSettings& settings);

// The flags appended to what the variable held already (a user's own flags stay), each flag
// once; a flag whose value holds a blank is quoted, which is the variable's only quoting.
QByteArray MergeChromiumFlags(const QByteArray& existing, const QStringList& flags);
