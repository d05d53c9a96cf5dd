#include "platform/codepage.h"

#include <QtEndian>

#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace codepage {

namespace {

constexpr int kDefaultCodePage = 936;
// What iconv calls the UTF-16 side of every conversion: QString's units in a fixed byte order.
constexpr const char* kWide = "UTF-16LE";

QByteArray iconvName(int codePage) {
    switch (codePage) {
        case 936:
            return "CP936";
        case 65001:
            return "UTF-8";
        default:
            return "CP" + QByteArray::number(codePage);
    }
}

class Converter {
public:
    Converter(const QByteArray& to, const QByteArray& from)
        : m_handle(iconv_open(to.constData(), from.constData())) {}
    ~Converter() {
        if (isValid()) {
            iconv_close(m_handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input. Where iconv stops at a sequence it cannot convert (unmappable,
    // invalid or cut short), appends replacement and steps over skip(rest) bytes.
    template <typename Skip>
    QByteArray convert(QByteArrayView input, QByteArrayView replacement, Skip skip) {
        QByteArray out;
        char* in = const_cast<char*>(input.data());
        size_t inLeft = static_cast<size_t>(input.size());
        // Once the input is used up, one more call ends a stateful encoding's shift state.
        bool flushing = false;
        char buffer[4096];
        for (;;) {
            char* cursor = buffer;
            size_t room = sizeof buffer;
            const size_t result = flushing ? iconv(m_handle, nullptr, nullptr, &cursor, &room)
                                           : iconv(m_handle, &in, &inLeft, &cursor, &room);
            const int error = errno;
            out.append(buffer, cursor - buffer);
            if (result != static_cast<size_t>(-1)) {
                if (flushing) {
                    return out;
                }
                flushing = true;
            } else if (error == E2BIG) {
                continue;
            } else if (flushing || (error != EILSEQ && error != EINVAL)) {
                return out;
            } else {
                out.append(replacement);
                const size_t step =
                    std::min(skip(QByteArrayView(in, static_cast<qsizetype>(inLeft))), inLeft);
                in += step;
                inLeft -= step;
            }
        }
    }

private:
    iconv_t m_handle;
};

// One character of UTF-16LE: a whole surrogate pair, else one unit (a lone surrogate too).
size_t wideCharacterBytes(QByteArrayView rest) {
    if (rest.size() >= 4) {
        const char16_t first = qFromLittleEndian<char16_t>(rest.data());
        const char16_t second = qFromLittleEndian<char16_t>(rest.data() + 2);
        if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second)) {
            return 4;
        }
    }
    return 2;
}

bool isAsciiBased(int codePage) {
    static const QByteArray ascii = [] {
        QByteArray printable("\t\n\r");
        for (char c = 0x20; c < 0x7f; ++c) {
            printable.append(c);
        }
        return printable;
    }();
    return fromUnicode(QString::fromLatin1(ascii), codePage) == ascii;
}

}  // namespace

int ansiCodePage() {
    bool ok = false;
    const int requested = qgetenv("VEK_CODEPAGE").toInt(&ok);
    // INI files and command lines are split at ASCII bytes, so an EBCDIC page iconv happens
    // to know is as useless here as an unknown one.
    return ok && requested > 0 && Converter(kWide, iconvName(requested)).isValid() && isAsciiBased(requested)
               ? requested
               : kDefaultCodePage;
}

QByteArray fromUnicode(QStringView text, int codePage) {
    Converter converter(iconvName(codePage), kWide);
    if (!converter.isValid()) {
        return {};
    }
    QByteArray wide(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), wide.data());
    return converter.convert(wide, "?", wideCharacterBytes);
}

QString toUnicode(QByteArrayView bytes, int codePage) {
    Converter converter(kWide, iconvName(codePage));
    if (!converter.isValid()) {
        return {};
    }
    const QByteArray wide = converter.convert(bytes, "\xfd\xff", [](QByteArrayView) { return size_t{1}; });
    QString text(wide.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(wide.constData(), text.size(), text.data());
    return text;
}

QByteArray toAnsi(QStringView text) {
    return fromUnicode(text, ansiCodePage());
}

QString fromAnsi(QByteArrayView bytes) {
    return toUnicode(bytes, ansiCodePage());
}

}  // namespace codepage
