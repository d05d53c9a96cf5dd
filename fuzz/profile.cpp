// A profile file as anyone may have left it: read, written back, read again. A write either
// leaves the file exactly as it was or changes the one key it names.
#include "platform/profile.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kLargeBuffer = 65536;
const QString kMissing = QStringLiteral("<missing>");

// Names that no profile rule treats specially: no blanks to strip, no brackets, comment marks,
// "=" or quotes.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(),
                                          [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

// A value that reads back as written: ASCII (every code page has it), no outer blanks, no
// outer quote pair.
bool readsBackVerbatim(const QString& value) {
    const bool ascii = std::all_of(value.begin(), value.end(),
                                   [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == u'"' || value.front() == u'\'');
    return ascii && !quoted && !value.startsWith(u' ') && !value.endsWith(u' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("profile.ini"));
    FuzzInput input(data, size);
    const auto [section, key, value, otherSection, otherKey] = input.textFields<5>();
    const QByteArray file = input.rest();
    FuzzWriteFile(path, file);

    FuzzCheck(profile::readString(path, section, key, kMissing, 8).size() <= 7, "a read past its buffer");
    profile::readInt(path, section, key, -1);
    const QString otherBefore = profile::readString(path, otherSection, otherKey, kMissing, kLargeBuffer);

    if (!profile::writeString(path, section, key, value)) {
        FuzzCheck(FuzzReadFile(path) == file, "a failed write changed the file");
        return 0;
    }
    const bool plain = isPlainName(section) && isPlainName(key);
    if (plain && readsBackVerbatim(value)) {
        FuzzCheck(profile::readString(path, section, key, kMissing, kLargeBuffer) == value,
                  "a written value reads back otherwise");
    }
    const bool sameKey = section.compare(otherSection, Qt::CaseInsensitive) == 0 &&
                         key.compare(otherKey, Qt::CaseInsensitive) == 0;
    if (plain && isPlainName(otherSection) && isPlainName(otherKey) && !sameKey) {
        FuzzCheck(profile::readString(path, otherSection, otherKey, kMissing, kLargeBuffer) == otherBefore,
                  "a write changed another key");
    }
    return 0;
}
