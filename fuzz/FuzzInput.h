#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// The values one fuzz input carries for a harness: fields end at a NUL byte and the last value
// takes whatever is left, NULs included, so seed inputs stay readable text.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) {}

    // The bytes up to the next NUL, which is consumed; all that is left when there is none.
    QByteArray field();
    QString textField() { return QString::fromUtf8(field()); }
    // The next `count` fields as text, to be unpacked into names.
    template <std::size_t count>
    std::array<QString, count> textFields() {
        std::array<QString, count> fields;
        for (QString& field : fields) {
            field = textField();
        }
        return fields;
    }
    // The next `count` bytes, fewer at the end.
    QByteArray take(qsizetype count);
    // Everything not yet taken.
    QByteArray rest();
    bool atEnd() const { return m_bytes.isEmpty(); }

private:
    QByteArrayView m_bytes;
};
