#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Files and folders as tests write, read and compare them.

// Writes a file, making its folders; the permission bits when `mode` is not 0.
void WriteFile(const QString& path, const QByteArray& data, unsigned mode = 0);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString& path);
unsigned ModeOf(const QString& path);

// Every file and folder below `folder` by relative path: a file's bytes and permission bits,
// a folder as "<folder>", a link as "<link>" and its target.
QMap<QString, QByteArray> Snapshot(const QString& folder);
// A copy of the tree at `from`, made at `to`.
void CopyTree(const QString& from, const QString& to);
