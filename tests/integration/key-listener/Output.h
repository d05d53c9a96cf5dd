#pragma once

#include <QString>

// One line on standard output, flushed at once: the test reads it while this process runs.
void printLine(const QString& line);
