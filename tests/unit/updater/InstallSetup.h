#pragma once

#include "Install.h"
#include "TestPackage.h"
#include "tools/package-builder/Signing.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A program folder below `root` and a signed package in its temporary folder, where the
// download leaves it; the common-files and system folders beside it.
class InstallSetup {
public:
    explicit InstallSetup(const QString& root);

    QString program() const { return m_root + "/program/"; }
    QString common() const { return m_root + "/common/"; }
    QString system32() const { return m_root + "/system32/"; }
    QString package() const { return program() + "updateTemp/package.zip"; }
    QString signature() const { return package() + ".sig"; }
    const SigningKeyPair& keys() const { return m_keys; }

    // Writes `items` and the lists (the delete list only when not empty) and signs the package.
    void writePackage(QList<ZipItem> items, const QByteArray& updateList,
                      const QByteArray& deleteList = {}) const;
    // Signs whatever lies at package().
    void signPackage() const;
    InstallContext context() const;

private:
    QString m_root;
    SigningKeyPair m_keys;
};
