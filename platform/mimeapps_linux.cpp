/*
 * Keeps the user's default-application list as text lines. readLines loads the whole file,
 * findDefault finds a type's entry and the place for a new one inside the defaults section, and
 * each public function edits those lines and hands them back to writeLines. Every change rewrites
 * the whole file, so lines outside the touched entry stay as they were read. A missing or
 * unreadable file reads as no lines.
 */
#include "mimeapps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

const QString kSection = QStringLiteral("[Default Applications]");

QString listPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

QStringList readLines() {
    QFile file(listPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The split leaves one empty string after a final newline. Dropping it keeps writeLines, which
    // adds the newline back, from adding a blank line on every save.
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

bool writeLines(const QStringList& lines) {
    QDir().mkpath(QFileInfo(listPath()).path());
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(listPath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write((lines.join('\n') + '\n').toUtf8());
    return file.commit();
}

bool isSection(const QString& line) {
    return line.trimmed().startsWith('[');
}

// The line of `type` in the defaults section, -1 when there is none; `sectionEnd` is where a new
// one goes (-1 when the section is missing).
qsizetype findDefault(const QStringList& lines, const QString& type, qsizetype& sectionEnd) {
    sectionEnd = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i])) {
            // Only the first defaults section is searched; the next header after it ends the
            // search.
            if (inSection) {
                return -1;
            }
            inSection = lines[i].trimmed() == kSection;
            sectionEnd = inSection ? i + 1 : sectionEnd;
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (!lines[i].trimmed().isEmpty()) {
            // Blank lines do not move the insertion point, so a new entry goes after the section's
            // last entry and before its trailing blank lines. For "[Default Applications]", "a=b",
            // "" the point is 2.
            sectionEnd = i + 1;
        }
        if (lines[i].section('=', 0, 0).trimmed() == type) {
            return i;
        }
    }
    return -1;
}

}  // namespace

namespace mimeapps {

QString defaultFor(const QString& type) {
    qsizetype sectionEnd = -1;
    const QStringList lines = readLines();
    const qsizetype line = findDefault(lines, type, sectionEnd);
    // A list of ids: the first one installed wins; ours are always alone.
    return line < 0 ? QString() : lines[line].section('=', 1).section(';', 0, 0).trimmed();
}

bool setDefault(const QString& type, const QString& desktopId) {
    QStringList lines = readLines();
    qsizetype sectionEnd = -1;
    const qsizetype line = findDefault(lines, type, sectionEnd);
    const QString entry = type + '=' + desktopId;
    if (line >= 0 && lines[line] == entry) {
        return true;  // every start registers again: nothing to write then
    }
    if (line >= 0) {
        lines[line] = entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    } else {
        lines << kSection << entry;
    }
    return writeLines(lines);
}

bool removeDefault(const QString& type, const QString& desktopId) {
    QStringList lines = readLines();
    qsizetype sectionEnd = -1;
    const qsizetype line = findDefault(lines, type, sectionEnd);
    if (line < 0 || lines[line].section('=', 1).section(';', 0, 0).trimmed() != desktopId) {
        return true;
    }
    lines.removeAt(line);
    return writeLines(lines);
}

}  // namespace mimeapps
