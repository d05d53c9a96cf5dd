// The registry stand-in's file as anyone may have left it: read, written, deleted from. A write
// either leaves a file it cannot understand exactly as it was or changes the one value it names.
#include "platform/registry.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The registry lives below $XDG_CONFIG_HOME, pointed once at a folder of this run's own.
QString registryFile() {
    static const QTemporaryDir scratch;
    static const QString file = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
        FuzzCheck(QDir().mkpath(scratch.filePath(QStringLiteral("Vantor/registry"))),
                  "the harness could not make the registry folder");
        return scratch.filePath(QStringLiteral("Vantor/registry/HKCU"));
    }();
    return file;
}

// The programs' keys are a few parts deep. Every part of a path is matched against every key of
// the file, so paths hundreds of parts deep only make each run a hundred times slower.
constexpr qsizetype kMostKeyParts = 8;

QString shallow(const QString& key) {
    return key.split(u'\\').mid(0, kMostKeyParts).join(u'\\');
}

bool sameKey(const QString& a, const QString& b) {
    const auto parts = [](const QString& key) { return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\'); };
    return parts(a).compare(parts(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = registryFile();
    FuzzInput input(data, size);
    const auto [deepKey, name, text, deepOtherKey, otherName] = input.textFields<5>();
    const QString key = shallow(deepKey);
    const QString otherKey = shallow(deepOtherKey);
    const QByteArray file = input.rest();
    FuzzWriteFile(path, file);

    Registry registry(RegistryRoot::CurrentUser);
    registry.keyExists(key);
    const std::optional<RegistryValue> otherBefore = registry.value(otherKey, otherName);

    if (!registry.setString(key, name, text)) {
        FuzzCheck(FuzzReadFile(path) == file, "a failed write changed the file");
        return 0;
    }
    const RegistryValue written{RegistryValue::Type::String, text, 0};
    FuzzCheck(registry.value(key, name) == written, "a written value reads back otherwise");
    FuzzCheck(registry.keyExists(key), "a written key is missing");
    if (!sameKey(key, otherKey) || name.compare(otherName, Qt::CaseInsensitive) != 0) {
        FuzzCheck(registry.value(otherKey, otherName) == otherBefore, "a write changed another value");
    }
    if (!key.split(u'\\', Qt::SkipEmptyParts).isEmpty()) {
        FuzzCheck(registry.deleteTree(key), "a written key could not be deleted");
        FuzzCheck(!registry.keyExists(key) && !registry.value(key, name), "a deleted key is still there");
    }
    return 0;
}
