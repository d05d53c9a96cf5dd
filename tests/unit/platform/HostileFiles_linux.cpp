#include "HostileFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString elsewhere(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("elsewhere/") + info.fileName());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void linkElsewhere(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere(path)).path()));
    ASSERT_TRUE(QFile::link(elsewhere(path), path));
}

}  // namespace

void PrintTo(const HostileFile& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<HostileFile>& HostileFiles() {
    static const std::vector<HostileFile> rows = {
        {"PlainFile", [](const QString& path, const QByteArray& content) { writeFile(path, content); }, true,
         true},
        {"Folder", [](const QString& path, const QByteArray&) { ASSERT_TRUE(QDir().mkdir(path)); }, false,
         false},
        {"LinkToAPlainFile",
         [](const QString& path, const QByteArray& content) {
             writeFile(elsewhere(path), content);
             linkElsewhere(path);
         },
         true, false},
        // Its folder exists, so a write that followed the link would make the file there.
        {"LinkToNothing", [](const QString& path, const QByteArray&) { linkElsewhere(path); }, false, false},
    };
    return rows;
}

std::string DescribePath(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        return "nothing";
    }
    if (S_ISLNK(status.st_mode)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        const QString to = QFile::decodeName(QByteArray(target, qMax<ssize_t>(length, 0)));
        return "link to " + to.toStdString() + " (" +
               DescribePath(QFileInfo(path).dir().absoluteFilePath(to)) + ")";
    }
    if (S_ISDIR(status.st_mode)) {
        const QDir folder(path);
        std::string text = "folder {";
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        for (const QString& entry : folder.entryList(all, QDir::Name)) {
            text += entry.toStdString() + ": " + DescribePath(folder.filePath(entry)) + "; ";
        }
        return text + "}";
    }
    if (S_ISREG(status.st_mode)) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        return "file " + std::to_string(status.st_ino) + ", mode " + std::to_string(status.st_mode) + ", " +
               std::to_string(bytes.size()) + " bytes, " +
               QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    }
    return S_ISFIFO(status.st_mode) ? "pipe" : "something else";
}
