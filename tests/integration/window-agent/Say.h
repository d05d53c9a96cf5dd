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
