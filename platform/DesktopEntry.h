#pragma once

#include <QString>
#include <QStringList>

// A freedesktop.org desktop entry: the shell link and the URL-protocol registration of this
// platform. Exec names the program and its arguments, each quoted, then an optional field code.
struct DesktopEntry {
    QString name;
    QString program;  // absolute path
    QStringList arguments;
    QString fieldCode;       // "%u" for a URL handler, written unquoted; empty for none
    QString workingFolder;   // Path=; empty for none
    QString icon;            // Icon=; empty for none
    QString comment;         // Comment=; empty for none
    QString mimeType;        // MimeType=, for a handler; empty for none
    bool noDisplay = false;  // a handler that is no menu item
};

// Exec's form of one argument: as it is when it holds none of Exec's reserved characters, else in
// double quotes with ", `, $ and \ escaped; then "%" doubled and every backslash escaped once
// more, as the value's own syntax asks.
QString desktopExecArgument(const QString& argument);

// The entry's text; empty when a value holds a control character (a line break among them),
// which no entry can carry.
QString desktopEntryText(const DesktopEntry& entry);

// Writes the entry to `path` atomically, executable (desktops run only trusted, executable
// entries from the desktop folder). False when it could not be written.
bool writeDesktopEntry(const QString& path, const DesktopEntry& entry);
