#include "platform/registry.h"

#include "platform/FileLock.h"
#include "platform/state_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

#include <iterator>

// The file is one JSON object: every key by its full path (the keys above it are entries of
// their own), each holding its values by name, e.g.
//   { "Software\\Vantor": { "": { "type": "REG_SZ", "data": "..." },
//                           "Count": { "type": "REG_DWORD", "data": 7 } } }
// Entries of any other shape are ignored on reading and kept on writing unless written over.

namespace {

const QString kTypeField = QStringLiteral("type");
const QString kDataField = QStringLiteral("data");
const QString kStringType = QStringLiteral("REG_SZ");
const QString kDwordType = QStringLiteral("REG_DWORD");

QString registryFile(RegistryRoot root) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           (root == RegistryRoot::CurrentUser ? QStringLiteral("/Vantor/registry/HKCU")
                                              : QStringLiteral("/Vantor/registry/HKLM"));
}

// The file's keys: none in a missing or empty file; no result when it cannot be read or is no
// JSON object, so that a write never replaces what it could not understand.
std::optional<QJsonObject> loadKeys(const QString& path) {
    const std::optional<QByteArray> bytes = state_file::read(path);
    if (!bytes) {
        return std::nullopt;
    }
    if (bytes->isEmpty()) {
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

QJsonObject readKeys(const QString& path) {
    return loadKeys(path).value_or(QJsonObject());
}

bool writeKeys(const QString& path, const QJsonObject& keys) {
    return state_file::replace(path, QJsonDocument(keys).toJson());
}

// Registry names compare without regard to case, ASCII letters only.
bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && !(x < 128 && y < 128 && QChar::toLower(x) == QChar::toLower(y))) {
            return false;
        }
    }
    return true;
}

// The entry of `name` among the object's entries of the wanted kind, found by walking them: a
// keyed lookup in a parsed object misses some keys that are there (Qt 6.4 misses one that mixes
// a Latin-1 letter with a long run of others, as a damaged or hand-edited file may hold), and an
// insert after such a miss would add the key twice.
template <typename Object, typename Accept>
auto findEntry(Object& object, QStringView name, Accept accept) -> decltype(object.begin()) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (sameName(it.key(), name) && accept(it.value())) {
            return it;
        }
    }
    return object.end();
}

bool acceptAny(const QJsonValue&) {
    return true;
}

template <typename Object>
auto findKey(Object& keys, QStringView path) -> decltype(keys.begin()) {
    return findEntry(keys, path, [](const QJsonValue& entry) { return entry.isObject(); });
}

// Empty parts are dropped, so "A\\B\" names the same key as "A\B"; no parts is the root.
QStringList keyParts(const QString& key) {
    return key.split(u'\\', Qt::SkipEmptyParts);
}

QString keyPath(const QString& key) {
    return keyParts(key).join(u'\\');
}

std::optional<RegistryValue> decodeValue(const QJsonValue& entry) {
    const QJsonObject object = entry.toObject();
    const QJsonValue type = object.value(kTypeField);
    const QJsonValue data = object.value(kDataField);
    if (type.toString() == kStringType && data.isString()) {
        return RegistryValue{RegistryValue::Type::String, data.toString(), 0};
    }
    const qint64 number = data.isDouble() ? data.toInteger(-1) : -1;
    if (type.toString() == kDwordType && number >= 0 && number <= 0xFFFFFFFFLL) {
        return RegistryValue{RegistryValue::Type::Dword, {}, static_cast<quint32>(number)};
    }
    return std::nullopt;
}

QJsonObject encodeValue(const RegistryValue& value) {
    if (value.type == RegistryValue::Type::String) {
        return {{kTypeField, kStringType}, {kDataField, value.text}};
    }
    return {{kTypeField, kDwordType}, {kDataField, static_cast<qint64>(value.number)}};
}

bool setValue(RegistryRoot root, const QString& key, const QString& name, const RegistryValue& value) {
    const QString path = registryFile(root);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    const FileLock lock(path);
    std::optional<QJsonObject> loaded = lock.held() ? loadKeys(path) : std::nullopt;
    if (!loaded) {
        return false;
    }
    QJsonObject& keys = *loaded;
    // Each missing key on the way is created under the spelling of the keys above it.
    QString stored;
    for (const QString& part : keyParts(key)) {
        const QString wanted = stored.isEmpty() ? part : stored + u'\\' + part;
        const auto existing = findKey(keys, wanted);
        stored = existing != keys.end() ? existing.key() : wanted;
        if (existing == keys.end()) {
            keys.insert(stored, QJsonObject());
        }
    }
    auto entry = findKey(keys, stored);
    if (entry == keys.end()) {
        entry = keys.insert(stored, QJsonObject());
    }
    QJsonObject values = entry.value().toObject();
    const auto storedName = findEntry(values, name, acceptAny);
    if (storedName != values.end()) {
        *storedName = encodeValue(value);
    } else {
        values.insert(name, encodeValue(value));
    }
    *entry = values;
    return writeKeys(path, keys);
}

}  // namespace

std::optional<RegistryValue> Registry::value(const QString& key, const QString& name) const {
    const QJsonObject keys = readKeys(registryFile(m_root));
    const auto stored = findKey(keys, keyPath(key));
    if (stored == keys.end()) {
        return std::nullopt;
    }
    const QJsonObject values = stored.value().toObject();
    const auto storedName = findEntry(values, name, acceptAny);
    return storedName != values.end() ? decodeValue(storedName.value()) : std::nullopt;
}

bool Registry::keyExists(const QString& key) const {
    const QString path = keyPath(key);
    const QJsonObject keys = readKeys(registryFile(m_root));
    return path.isEmpty() || findKey(keys, path) != keys.end();
}

bool Registry::setString(const QString& key, const QString& name, const QString& text) {
    return setValue(m_root, key, name, {RegistryValue::Type::String, text, 0});
}

bool Registry::setDword(const QString& key, const QString& name, quint32 number) {
    return setValue(m_root, key, name, {RegistryValue::Type::Dword, {}, number});
}

bool Registry::deleteTree(const QString& key) {
    const QString path = keyPath(key);
    if (path.isEmpty()) {
        return false;  // the root itself cannot be deleted
    }
    const QString file = registryFile(m_root);
    // No folder means no file and nothing to delete.
    const FileLock lock(file);
    std::optional<QJsonObject> loaded = lock.held() ? loadKeys(file) : std::nullopt;
    if (!loaded) {
        return false;
    }
    QJsonObject& keys = *loaded;
    const qsizetype length = path.size();
    bool found = false;
    for (auto it = keys.begin(); it != keys.end();) {
        const QString& stored = it.key();
        const bool inTree = stored.size() >= length && sameName(QStringView(stored).first(length), path) &&
                            (stored.size() == length || stored[length] == u'\\');
        found = found || (inTree && stored.size() == length && it.value().isObject());
        it = inTree ? keys.erase(it) : std::next(it);
    }
    return found && writeKeys(file, keys);
}
