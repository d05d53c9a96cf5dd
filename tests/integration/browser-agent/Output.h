#pragma once

#include <QString>

#include <cstdio>

// One line on stdout, flushed at once: the test reads it through a pipe while the agent runs.
inline void say(const QString& line) {
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}

inline QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A page's text on the one line it is reported on.
inline QString oneLine(QString text) {
    return text.replace('\\', QLatin1String("\\\\")).replace('\n', QLatin1String("\\n"));
}
