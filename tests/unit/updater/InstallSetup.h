#pragma once

#include "Install.h"
#include "TestPackage.h"
#include "tools/package-builder/Signing.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A program folder below `root` and a package with its signed manifest where the download
// leaves them; the common-files and system folders beside it.
class InstallSetup {
public:
    // The version the packages bring, and the launcher announces.
    static constexpr qint32 kVersion = 30001004;

    explicit InstallSetup(const QString& root);

    QString program() const { return m_root + "/program/"; }
    QString common() const { return m_root + "/common/"; }
    QString system32() const { return m_root + "/system32/"; }
    QString package() const { return m_root + "/download/package.zip"; }
    QString manifest() const { return package() + ".manifest"; }
    const SigningKeyPair& keys() const { return m_keys; }

    // Writes `items` and the lists (the delete list only when not empty) and signs the package.
    void writePackage(QList<ZipItem> items, const QByteArray& updateList,
                      const QByteArray& deleteList = {}) const;
    // Signs whatever lies at package() as bringing `version`.
    void signPackage(qint32 version = kVersion) const;
    // Announcing kVersion, reading no installed version.
    InstallContext context() const;

private:
    QString m_root;
    SigningKeyPair m_keys;
};
