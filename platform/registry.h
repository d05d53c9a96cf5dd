#pragma once

#include <QString>

#include <optional>

enum class RegistryRoot { CurrentUser, LocalMachine };

struct RegistryValue {
    enum class Type { String, Dword };
    Type type = Type::String;
    QString text;        // REG_SZ
    quint32 number = 0;  // REG_DWORD
    bool operator==(const RegistryValue&) const = default;
};

// The registry keys this system keeps, held in one file per root below
// $XDG_CONFIG_HOME/Vantor/registry (HKCU and HKLM). Key paths are backslash-separated and
// matched, like value names, without regard to ASCII case; a key keeps the spelling it was
// created with. The name "" is the key's default value. The file is read on every call, so
// other processes' writes and a changed environment are seen at once; every write replaces
// it atomically, under a lock that keeps writers in other processes from losing each other's
// keys. A missing or damaged file reads as empty; a damaged one is never written over, so
// every write to it fails and it stays as it is. Anything but a plain file of at most
// state_file::kMostBytes counts as damaged; no write goes through a link at the file's path, and
// none takes the file past that size.
class Registry {
public:
    explicit Registry(RegistryRoot root) : m_root(root) {}

    std::optional<RegistryValue> value(const QString& key, const QString& name) const;
    bool keyExists(const QString& key) const;
    // Both create the key and the keys above it as needed; false when the file cannot be read,
    // understood or written.
    bool setString(const QString& key, const QString& name, const QString& text);
    bool setDword(const QString& key, const QString& name, quint32 number);
    // Removes the key with its values and every key below it; false when absent or not written.
    bool deleteTree(const QString& key);

private:
    RegistryRoot m_root;
};
