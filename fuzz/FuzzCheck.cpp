/*
 * Helpers for fuzz harnesses: an invariant check that aborts with its description on standard
 * error, and whole-file read and write.
 */
#include "FuzzCheck.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool holds, const char* invariant) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", invariant);
        std::abort();
    }
}

QByteArray FuzzReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives an empty, null array rather than an error.
        return {};
    }
    return file.readAll();
}

void FuzzWriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
              "the harness could not write its input file");
}
