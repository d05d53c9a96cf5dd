/*
 * Writes small shell scripts that take the place of other programs and waits for the file they
 * record; StandInBrowser puts such a script first on PATH as xdg-open.
 */
#include "StandIns.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFile>

bool WriteScript(const QString& path, const QByteArray& body) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    script.write("#!/bin/sh\n" + body);
    script.close();
    // Owner may read, write and execute; others may read and execute; the group gets nothing.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                 QFile::ExeOther);
}

QString AwaitRecord(const QString& path, int timeoutMs) {
    QByteArray text;
    const bool whole = waitUntil(
        [&] {
            QFile file(path);
            text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // The record counts as whole only once it ends in a line end, so a half-written file
            // is read again rather than returned.
            return text.endsWith('\n');
        },
        timeoutMs, 50);
    return whole ? QString::fromUtf8(text) : QString();
}

StandInBrowser::StandInBrowser(const QString& folder) : m_folder(folder), m_savedPath(qgetenv("PATH")) {
    m_ready = QDir().mkpath(folder) && WriteScript(folder + QStringLiteral("/xdg-open"),
                                                   "printf '%s\\n' \"$1\" > '" + record().toUtf8() + "'\n");
    qputenv("PATH", QFile::encodeName(folder) + ':' + m_savedPath);
}

StandInBrowser::~StandInBrowser() {
    qputenv("PATH", m_savedPath);
}
