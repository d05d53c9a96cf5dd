/*
 * Helpers that write, read and compare files as gtest assertions: WriteFile and CopyTree fail the
 * running test through ASSERT, which returns only from the helper itself, so the caller carries on
 * after a failure. Snapshot turns a tree into a map from relative path to comparable text, reading
 * files with ReadFile and their permission bits with ModeOf, so two trees compare with one
 * equality; CopyTree rebuilds a tree through the same two readers and WriteFile.
 */
#include "FileTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

void WriteFile(const QString& path, const QByteArray& data, unsigned mode) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
    file.close();
    // Zero leaves whatever permissions the file was created with; a failing chmod fails the test.
    if (mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

unsigned ModeOf(const QString& path) {
    struct stat status {};
    // Only the permission, setuid, setgid and sticky bits are kept, dropping the file-type bits; a
    // path stat cannot read gives 0, which WriteFile takes as no mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0;
}

QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(path);
        // Links are checked first because isDir follows a link, so a link to a folder would
        // otherwise be recorded as "<folder>".
        if (info.isSymLink()) {
            entries[relative] = "<link>" + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            entries[relative] = "<folder>";
        } else {
            // The mode is written in octal: a 0644 file holding "hi" becomes "hi mode 644".
            entries[relative] = ReadFile(path) + " mode " + QByteArray::number(ModeOf(path), 8);
        }
    }
    return entries;
}

void CopyTree(const QString& from, const QString& to) {
    ASSERT_TRUE(QDir().mkpath(to));
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = to + "/" + base.relativeFilePath(path);
        // Links are not kept as links: one to a file becomes a copy of its bytes, one to a folder
        // an empty folder, since the iterator does not descend into links.
        if (it.fileInfo().isDir()) {
            ASSERT_TRUE(QDir().mkpath(copy));
        } else {
            WriteFile(copy, ReadFile(path), ModeOf(path));
        }
    }
}
