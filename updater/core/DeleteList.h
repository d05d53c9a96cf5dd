#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files the package's delete list names, one path relative to `programFolder` per line in
// the OEM code page, as full paths. A line that is empty, names the folder itself or reaches
// out of it is passed over.
QStringList DeletionsOf(const QByteArray& list, const QString& programFolder);
