#include "StandIns.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

bool WriteScript(const QString& path, const QByteArray& body) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    script.write("#!/bin/sh\n" + body);
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                 QFile::ExeOther);
}

QString AwaitRecord(const QString& path, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            if (text.endsWith('\n')) {
                return QString::fromUtf8(text);
            }
        }
        QThread::msleep(50);
    }
    return {};
}

StandInBrowser::StandInBrowser(const QString& folder) : m_folder(folder), m_savedPath(qgetenv("PATH")) {
    m_ready = QDir().mkpath(folder) && WriteScript(folder + QStringLiteral("/xdg-open"),
                                                   "printf '%s\\n' \"$1\" > '" + record().toUtf8() + "'\n");
    qputenv("PATH", QFile::encodeName(folder) + ':' + m_savedPath);
}

StandInBrowser::~StandInBrowser() {
    qputenv("PATH", m_savedPath);
}
