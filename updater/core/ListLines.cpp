/*
 * Pulls bytes one at a time through get() until a newline, the end, or 127 bytes, then trims the
 * piece.
 */
#include "ListLines.h"

bool ListLines::next(QByteArray& piece) {
    piece.clear();
    while (piece.size() < kPieceBytes) {
        const int byte = get();
        if (byte < 0) {
            break;
        }
        piece.append(char(byte));
        if (byte == '\n') {
            break;
        }
    }
    if (piece.isEmpty()) {
        return false;
    }
    // Every trailing CR or LF goes, not just one: "abc\r\r\n" reads as a, b, c, \r, \n and ends up
    // "abc".
    while (piece.endsWith('\n') || piece.endsWith('\r')) {
        piece.chop(1);
    }
    return true;
}

int ListLines::get() {
    const int byte = peek();
    if (byte < 0) {
        return byte;
    }
    ++m_position;
    // A lone "\r" stays an ordinary byte; only a following "\n" folds the pair into one.
    if (byte == '\r' && peek() == '\n') {
        ++m_position;
        return '\n';
    }
    return byte;
}

int ListLines::peek() const {
    return m_position < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_position]) : -1;
}
