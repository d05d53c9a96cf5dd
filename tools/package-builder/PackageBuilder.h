#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Why a package was refused; Built when it and its manifest were written.
enum class PackageStatus {
    Built,
    FolderUnreadable,     // a folder is missing, a file in it unreadable, or the new folder empty
    ReservedName,         // a file of the new folder would take the place of a list
    NameOutsideCodePage,  // the lists' code page cannot write a name
    LineTooLong,          // a list line longer than the updater reads in one piece
    MalformedLine,        // a list line that is not "name,digest" (or, in the delete list, a name)
    NameWithComma,        // the updater splits a list line at its first comma
    NameClimbsUp,         // a ".." component
    NameAbsolute,         // a leading separator or drive
    EntryMissing,         // listed, but neither packed with its digest nor unchanged from the old folder
    WriteFailed,          // the package could not be written or read back
    SigningFailed,        // the key is not an Ed25519 seed in 64 hexadecimal digits, or the version below 0
};

struct PackageResult {
    PackageStatus status = PackageStatus::Built;
    QString reason;  // one line for the publisher, naming the file; empty when built
    int packedFiles = 0;
    int listedFiles = 0;
    int deletedFiles = 0;
};

struct PackageRequest {
    QString oldFolder;  // empty: every file of the new folder is packed
    QString newFolder;
    QString packagePath;  // the signed manifest goes to packagePath + ".manifest"
    QByteArray privateKeyHex;
    bool deleteMissing = false;  // name the old folder's files the new one lacks in "deletelst.htm"
    int codePage = 936;          // the OEM code page of the players the lists are written for
    qint32 version = 0;          // the version the package brings, on the installed version's scale
};

// Packs what changed from the old folder to the new one, lints the written package as the updater
// will read it and signs its manifest with the version. When refused, neither a package nor a
// manifest is left at packagePath.
PackageResult BuildPackage(const PackageRequest& request);

// A package's lists read as the updater reads them and checked against the entries beside them
// and the old folder (empty: no old folder, every listed file must be packed).
PackageResult LintPackage(const QString& packagePath, const QString& oldFolder, int codePage);

// One entry of a package, its name decoded as the updater decodes it: UTF-8 when it is
// well-formed UTF-8, the code page otherwise.
struct PackageEntry {
    QString name;
    QByteArray bytes;
    int host = 0;  // the high byte of "version made by": 0 MS-DOS, 3 Unix
    quint32 externalAttributes = 0;
};

// Every entry in stored order; nullopt when the file is no zip or an entry does not inflate.
std::optional<QList<PackageEntry>> ReadPackage(const QString& packagePath, int codePage);
