/*
 * Saves six environment variables, points each at a folder inside a fresh temporary directory, and
 * puts the saved values back on destruction, unsetting those that were unset before. writeFile and
 * readFile work on paths relative to that directory.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}

TempHome::TempHome() {
    for (const char* name : kVariables) {
        // An unset variable reads as a null array, which the destructor turns back into an unset
        // variable.
        m_saved.append({name, qgetenv(name)});
    }
    const QString home = m_dir.path();
    const auto set = [&](const char* name, const QString& relative) {
        const QString folder = relative.isEmpty() ? home : home + '/' + relative;
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", ".config");
    set("XDG_DATA_HOME", ".local/share");
    set("XDG_CACHE_HOME", ".cache");
    set("XDG_RUNTIME_DIR", "run");
    // The runtime folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set("TMPDIR", "tmp");
}

TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value.isNull()) {
            qunsetenv(name.constData());
        } else {
            qputenv(name.constData(), value);
        }
    }
}

void TempHome::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = filePath(relative);
    // Parent folders are created first; a file that cannot be opened is left unwritten without a
    // report.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

QByteArray TempHome::readFile(const QString& relative) const {
    QFile file(filePath(relative));
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
