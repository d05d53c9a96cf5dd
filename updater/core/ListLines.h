#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads the publisher's list files as a text-mode stream read with a 128-byte line buffer
// does: "\r\n" counts as one "\n", a line longer than 127 bytes arrives as several pieces,
// and each piece loses its trailing CR and LF characters.
class ListLines {
public:
    static constexpr int kPieceBytes = 127;

    explicit ListLines(const QString& path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    // The next piece; false at the end of the file or on a read error.
    bool next(QByteArray& piece);
    bool failed() const { return m_failed; }

private:
    // The next byte with "\r\n" read as "\n"; -1 at the end or on an error.
    int get();
    int peek();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_failed = false;
};
