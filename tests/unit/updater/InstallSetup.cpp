/*
 * Builds a signed update package and the install context that points at it, all under one root
 * folder, for the updater tests. The key pair made in the constructor signs every manifest written
 * here, and its public half goes into the context, so the package is checked against the key that
 * signed it.
 */
#include "InstallSetup.h"

#include <gtest/gtest.h>

InstallSetup::InstallSetup(const QString& root) : m_root(root), m_keys(GenerateSigningKeyPair()) {}

void InstallSetup::writePackage(QList<ZipItem> items, const QByteArray& updateList,
                                const QByteArray& deleteList) const {
    items.append(WindowsFile("updatelst.htm", updateList));
    if (!deleteList.isEmpty()) {
        items.append(WindowsFile("deletelst.htm", deleteList));
    }
    WriteFile(package(), {});
    ASSERT_TRUE(WriteZip(package(), items));
    signPackage();
}

void InstallSetup::signPackage(qint32 version) const {
    const QByteArray manifest = SignedManifestOf(package(), version, m_keys.privateKeyHex);
    ASSERT_FALSE(manifest.isEmpty());
    WriteFile(this->manifest(), manifest);
}

InstallContext InstallSetup::context() const {
    InstallContext context;
    context.packagePath = package();
    context.manifestPath = manifest();
    context.publicKeyHex = m_keys.publicKeyHex;
    context.announcedVersion = kVersion;
    context.programFolder = program();
    context.commonFilesFolder = common();
    context.system32Folder = system32();
    return context;
}
