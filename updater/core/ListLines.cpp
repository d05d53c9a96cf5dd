#include "ListLines.h"

namespace {
constexpr qint64 kReadSize = 4096;
}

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
    if (m_failed || piece.isEmpty()) {
        return false;
    }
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
    if (byte == '\r' && peek() == '\n') {
        ++m_position;
        return '\n';
    }
    return byte;
}

int ListLines::peek() {
    if (m_position == m_buffer.size()) {
        if (m_failed) {
            return -1;
        }
        m_buffer.resize(kReadSize);
        const qint64 read = m_file.read(m_buffer.data(), kReadSize);
        m_position = 0;
        if (read < 0) {
            m_failed = true;
        }
        m_buffer.resize(qMax<qint64>(read, 0));
        if (m_buffer.isEmpty()) {
            return -1;
        }
    }
    return static_cast<unsigned char>(m_buffer[m_position]);
}
