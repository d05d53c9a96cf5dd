/*
 * Splits a profile file's bytes into lines, keeping each line's content and line end as raw bytes.
 * m_wide, fixed in the constructor from the BOM, decides both the unit size (2 or 1 bytes) and the
 * codec for every method. text() decodes one line on demand, replace and insert encode only the
 * new text, and bytes() joins everything back behind the BOM.
 */
#include "platform/profile_lines.h"

#include "platform/codepage.h"

#include <QtEndian>

namespace profile {

namespace {

const QByteArray kWideBom("\xff\xfe");

}  // namespace

Lines::Lines(const QByteArray& bytes, int ansiCodePage)
    : m_wide(bytes.startsWith(kWideBom)), m_codePage(ansiCodePage) {
    const qsizetype unit = m_wide ? 2 : 1;
    // A lone last byte of a UTF-16LE file is no character; it stays in the last line's bytes.
    const auto at = [&](qsizetype i) -> char16_t {
        if (!m_wide) {
            return static_cast<uchar>(bytes[i]);
        }
        // A lone final byte reads as '\0', so it is never taken for a line break and simply stays
        // in the content.
        return i + 1 < bytes.size() ? qFromLittleEndian<char16_t>(bytes.constData() + i) : u'\0';
    };
    // The BOM is skipped here and restored by bytes(), so no line holds it.
    qsizetype start = m_wide ? kWideBom.size() : 0;
    qsizetype i = start;
    while (i < bytes.size()) {
        const char16_t c = at(i);
        if (c != u'\r' && c != u'\n') {
            i += unit;
            continue;
        }
        // CR LF is one line end; a lone CR or a lone LF ends a line too, so "a\r\r\nb" gives "a"
        // ending in CR, "" ending in CRLF, then "b".
        const bool crlf = c == u'\r' && i + unit < bytes.size() && at(i + unit) == u'\n';
        const qsizetype endSize = crlf ? 2 * unit : unit;
        m_lines.append({bytes.mid(start, i - start), bytes.mid(i, endSize)});
        i += endSize;
        start = i;
    }
    // Bytes after the last line end become a line with an empty end; a file ending in a break adds
    // no empty last line.
    if (start < bytes.size()) {
        m_lines.append({bytes.mid(start), {}});
    }
}

QString Lines::text(qsizetype index) const {
    const QByteArray& content = m_lines[index].content;
    if (!m_wide) {
        return codepage::toUnicode(content, m_codePage);
    }
    QString text(content.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(content.constData(), text.size(), text.data());
    // The odd byte shows as U+FFFD, matching what insert re-encodes it to.
    if (content.size() % 2 != 0) {
        text.append(QChar::ReplacementCharacter);
    }
    return text;
}

void Lines::replace(qsizetype index, QStringView text) {
    m_lines[index] = {encode(text), encode(u"\r\n")};
}

void Lines::insert(qsizetype index, QStringView text) {
    // A previous line with no end is the unterminated last line; giving it CRLF keeps the inserted
    // text from joining it.
    if (index > 0 && m_lines[index - 1].end.isEmpty()) {
        Line& before = m_lines[index - 1];
        // A lone last byte of a UTF-16LE file would put every character after it out of step;
        // it becomes the replacement character it reads as, as a rewritten line's would.
        if (m_wide && before.content.size() % 2 != 0) {
            before.content = encode(this->text(index - 1));
        }
        before.end = encode(u"\r\n");
    } else if (index == 0 && m_wide) {
        // index is advanced past the blank line, so the new text lands after it.
        m_lines.insert(index++, {{}, encode(u"\r\n")});
    }
    m_lines.insert(index, {encode(text), encode(u"\r\n")});
}

QByteArray Lines::bytes() const {
    QByteArray bytes = m_wide ? kWideBom : QByteArray();
    for (const Line& line : m_lines) {
        bytes += line.content + line.end;
    }
    return bytes;
}

QByteArray Lines::encode(QStringView text) const {
    if (!m_wide) {
        return codepage::fromUnicode(text, m_codePage);
    }
    // Each UTF-16 unit becomes two little-endian bytes, with no BOM, matching what the constructor
    // reads.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

}  // namespace profile
