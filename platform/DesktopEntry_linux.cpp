/*
 * Builds the text of a desktop entry and writes it to disk. All values are first checked for
 * control characters, and an empty string stands for refusal. A valid entry always has Type and
 * Name, so real text is never empty. Exec is assembled from the program and arguments, each made
 * safe by desktopExecArgument, with the field code added raw. Optional keys follow only when set.
 * writeDesktopEntry writes through QSaveFile and then marks the finished file executable.
 */
#include "DesktopEntry.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// A string value: the backslash is the escape character.
QString escapedValue(QString value) {
    // Every key's value passes through here last, so each backslash Exec added for its own quoting
    // is doubled again at this step.
    return value.replace('\\', QStringLiteral("\\\\"));
}

// No value may hold a control character: a line break would start a key of its own.
bool hasControlCharacter(const QString& value) {
    // DEL (0x7f) counts as well as everything below space, which includes TAB, CR and LF.
    return std::any_of(value.begin(), value.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}  // namespace

QString desktopExecArgument(const QString& argument) {
    // Quoted only when it must be: simple openers (xdg-open without a desktop) split Exec at
    // blanks and take quotes literally, so a plain path must stay plain for them.
    static const QString kReserved = QStringLiteral(" \"'\\><~|&;$*?#()`");
    // An empty argument is never plain, so it comes out as a pair of quotes and still occupies its
    // place in Exec.
    const bool plain = !argument.isEmpty() && std::none_of(argument.begin(), argument.end(),
                                                           [](QChar c) { return kReserved.contains(c); });
    if (plain) {
        // For example, /opt/a%b becomes /opt/a%%b, with no quotes added.
        return escapedValue(QString(argument).replace('%', QStringLiteral("%%")));
    }
    QString quoted;
    for (const QChar character : argument) {
        // For example, my "x" becomes my \"x\" here, is wrapped as "my \"x\"", and after
        // escapedValue reads "my \\"x\\"".
        if (character == '"' || character == '`' || character == '$' || character == '\\') {
            quoted += '\\';
        }
        quoted += character;
    }
    quoted.replace('%', QStringLiteral("%%"));
    return escapedValue('"' + quoted + '"');
}

QString desktopEntryText(const DesktopEntry& entry) {
    // The field code is checked too, although it is appended to Exec unquoted and unescaped.
    const QStringList values = QStringList{entry.name, entry.program, entry.fieldCode, entry.workingFolder,
                                           entry.icon, entry.comment, entry.mimeType} +
                               entry.arguments;
    for (const QString& value : values) {
        if (hasControlCharacter(value)) {
            return {};
        }
    }
    QStringList exec{desktopExecArgument(entry.program)};
    for (const QString& argument : entry.arguments) {
        exec << desktopExecArgument(argument);
    }
    // The field code goes in raw, so "%u" stays a live code and is not doubled to "%%u".
    if (!entry.fieldCode.isEmpty()) {
        exec << entry.fieldCode;
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapedValue(entry.name) +
                   QStringLiteral("\nExec=") + exec.join(' ') + '\n';
    const auto optional = [&text](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            text += QLatin1String(key) + '=' + escapedValue(value) + '\n';
        }
    };
    optional("Path", entry.workingFolder);
    optional("Icon", entry.icon);
    optional("Comment", entry.comment);
    optional("MimeType", entry.mimeType);
    if (entry.noDisplay) {
        text += QStringLiteral("NoDisplay=true\n");
    }
    return text;
}

bool writeDesktopEntry(const QString& path, const DesktopEntry& entry) {
    const QString text = desktopEntryText(entry);
    QSaveFile file(path);
    // The empty-text check comes first, so a refused entry never opens or replaces the file at
    // path.
    if (text.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    // commit renames the temporary file into place; the mode (0755) is set afterwards on the final
    // path, and any failure in either step returns false.
    return file.commit() &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther);
}
