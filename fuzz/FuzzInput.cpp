/*
 * Consumes a fuzz input from the front, each call narrowing the view past what it returned.
 */
#include "FuzzInput.h"

QByteArray FuzzInput::field() {
    const qsizetype end = m_bytes.indexOf('\0');
    if (end < 0) {
        return rest();
    }
    const QByteArray value = m_bytes.first(end).toByteArray();
    m_bytes = m_bytes.sliced(end + 1);
    return value;
}

QByteArray FuzzInput::rest() {
    const QByteArray value = m_bytes.toByteArray();
    m_bytes = {};
    return value;
}

QByteArray FuzzInput::take(qsizetype count) {
    // A count past the end is clamped: take(5) on 3 remaining bytes returns those 3.
    const QByteArray value = m_bytes.first(qMin(count, m_bytes.size())).toByteArray();
    m_bytes = m_bytes.sliced(value.size());
    return value;
}
