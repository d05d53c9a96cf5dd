/*
 * Gives decoded profile lines their meaning and finds a section and key in them. parseLine
 * classifies one line as a section header, a key=value entry or Other. locate feeds each line's
 * text from Lines through parseLine in order, stopping at the first header after the wanted
 * section. The lastEntry it records is where writeString inserts a new key.
 */
#include "platform/profile_syntax.h"

#include <algorithm>

namespace profile {

namespace {

// Space, TAB and VT surround names and values; CR and LF already ended the line.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

QStringView trimBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

// One matching pair of outer quotes goes, and only after the blanks around them.
QStringView unquote(QStringView value) {
    // "\"a b\"" gives "a b"; "\"x'" and a lone "\"" stay as they are.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        return value.sliced(1, value.size() - 2);
    }
    return value;
}

char16_t foldAscii(QChar c) {
    const char16_t unit = c.unicode();
    // Only A–Z fold, so "É" and "é" stay different names.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

bool sameName(QStringView a, QStringView b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](QChar x, QChar y) { return foldAscii(x) == foldAscii(y); });
}

}  // namespace

Entry parseLine(QStringView line) {
    const QStringView text = trimBlanks(line);
    if (text.startsWith(u'[')) {
        // The name ends at the first ']'; without one it runs to the line end.
        const QStringView inside = text.sliced(1);
        const qsizetype close = inside.indexOf(u']');
        // "[ Main ] x" names "Main"; "[Main" names "Main" too.
        return {Entry::Kind::Section, trimBlanks(close < 0 ? inside : inside.first(close)).toString(), {}};
    }
    const qsizetype equals = text.indexOf(u'=');
    // ';' counts only after the blanks are trimmed, and '[' is tested first; "a;b=1" is a key
    // named "a;b", and "=5" a key with an empty name.
    if (text.startsWith(u';') || equals < 0) {
        return {};
    }
    // "k = ' v ' " yields the value " v ": the outer blanks are trimmed, then the quotes are
    // removed, keeping the blanks inside them.
    return {Entry::Kind::Key, trimBlanks(text.first(equals)).toString(),
            unquote(trimBlanks(text.sliced(equals + 1))).toString()};
}

Place locate(const Lines& lines, QStringView section, QStringView key) {
    Place place;
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const Entry entry = parseLine(lines.text(i));
        if (entry.kind == Entry::Kind::Section) {
            // The next header after the found one ends the search, so later repeats of the section
            // are never read.
            if (place.section >= 0) {
                break;
            }
            if (sameName(entry.name, section)) {
                // lastEntry starts at the header, so an empty section gets new keys right below
                // it.
                place.section = place.lastEntry = i;
            }
        } else if (entry.kind == Entry::Kind::Key && place.section >= 0) {
            // Key lines seen before the section is found are ignored; Other lines never move
            // lastEntry.
            place.lastEntry = i;
            if (place.key < 0 && sameName(entry.name, key)) {
                place.key = i;
                place.value = entry.value;
            }
        }
    }
    return place;
}

}  // namespace profile
