#include "Output.h"

#include <cstdio>

void printLine(const QString& line) {
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}
