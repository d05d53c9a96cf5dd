/*
 * Reads the first token with program-name rules and every later one with argument rules.
 */
#include "platform/cmdline.h"

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(QStringView line, qsizetype pos) {
    while (pos < line.size() && isBlank(line[pos])) {
        ++pos;
    }
    return pos;
}

// Program-name rules: no escapes at all. A quoted name stops at its closing quote and whatever
// follows starts the next argument at once, blank or not.
qsizetype readFirstToken(QStringView line, qsizetype pos, QString& token) {
    // A quoted program name takes everything up to the next quote; for "a b"c it is a b, and c
    // begins the next argument.
    if (line[pos] == u'"') {
        const qsizetype close = line.indexOf(u'"', pos + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        token = line.sliced(pos + 1, end - pos - 1).toString();
        // Without a closing quote, the name runs to the end of the line.
        return close < 0 ? end : close + 1;
    }
    const qsizetype start = pos;
    while (pos < line.size() && !isBlank(line[pos])) {
        ++pos;
    }
    token = line.sliced(start, pos - start).toString();
    return pos;
}

// Backslashes are counted rather than copied, because their meaning depends on whether a quote
// follows.
qsizetype readArgument(QStringView line, qsizetype pos, QString& argument) {
    bool quoted = false;
    qsizetype backslashes = 0;
    for (; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // Before a quote, 2n backslashes give n and the quote toggles quoting; 2n+1 give n and
            // a literal quote. For example, \\\" yields \" (one backslash, then a quote).
            argument.append(QString(backslashes / 2, u'\\'));
            const bool escaped = backslashes % 2 == 1;
            backslashes = 0;
            if (escaped) {
                argument.append(c);
            } else if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
                // A doubled quote inside quotes is one literal quote, and it also closes the quotes.
                argument.append(c);
                quoted = false;
                ++pos;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        // Backslashes not followed by a quote are kept as typed.
        argument.append(QString(backslashes, u'\\'));
        backslashes = 0;
        // The loop stops on the blank without consuming it; the caller's skipBlanks steps over it.
        if (!quoted && isBlank(c)) {
            break;
        }
        argument.append(c);
    }
    // Backslashes at the very end of the line are flushed here, since no later character flushed
    // them.
    argument.append(QString(backslashes, u'\\'));
    return pos;
}

}  // namespace

QStringList splitCommandLine(QStringView commandLine) {
    QStringList arguments;
    qsizetype pos = skipBlanks(commandLine, 0);
    // An empty or all-blank line gives an empty list.
    if (pos == commandLine.size()) {
        return arguments;
    }
    pos = readFirstToken(commandLine, pos, arguments.emplace_back());
    for (pos = skipBlanks(commandLine, pos); pos < commandLine.size(); pos = skipBlanks(commandLine, pos)) {
        pos = readArgument(commandLine, pos, arguments.emplace_back());
    }
    return arguments;
}
