#pragma once

#include <QByteArray>
#include <QString>

// A broken invariant must end the run as a crash does: libFuzzer then keeps the input, and the
// corpus replay in the unit tests fails.
void FuzzCheck(bool holds, const char* invariant);

// The bytes of a file, or a null array when it cannot be read.
QByteArray FuzzReadFile(const QString& path);
// Replaces the file with `bytes`, or ends the run: a harness that cannot set up its input has
// nothing to test.
void FuzzWriteFile(const QString& path, const QByteArray& bytes);
