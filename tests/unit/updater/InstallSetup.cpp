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

void InstallSetup::signPackage() const {
    const QByteArray signature = SignFile(package(), m_keys.privateKeyHex);
    ASSERT_FALSE(signature.isEmpty());
    WriteFile(this->signature(), signature);
}

InstallContext InstallSetup::context() const {
    InstallContext context;
    context.packagePath = package();
    context.signaturePath = signature();
    context.publicKeyHex = m_keys.publicKeyHex;
    context.programFolder = program();
    context.commonFilesFolder = common();
    context.system32Folder = system32();
    return context;
}
