#pragma once

#include <QByteArray>

// Reads the publisher's list files as a text-mode stream read with a 128-byte line buffer
// does: "\r\n" counts as one "\n", a line longer than 127 bytes arrives as several pieces,
// and each piece loses its trailing CR and LF characters.
class ListLines {
public:
    static constexpr int kPieceBytes = 127;

    explicit ListLines(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The next piece; false at the end.
    bool next(QByteArray& piece);

private:
    // The next byte with "\r\n" read as "\n"; -1 at the end.
    int get();
    int peek() const;

    QByteArray m_bytes;
    qsizetype m_position = 0;
};
