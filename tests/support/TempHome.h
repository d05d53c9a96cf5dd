#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME, the XDG folders and TMPDIR at a fresh temporary folder for the lifetime of
// the object, so tests never touch the real user's files. Restores the old values after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes bytes to a file below the home, creating its folders.
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};
