#include "FileOperations.h"
#include "Install.h"
#include "InstallJournal.h"

#include <QString>
#include <QTextStream>

#include <csignal>
#include <cstring>

// Installs as the updater does, or recovers as a start does, and dies at the numbered file
// operation, the way a power cut or a killed process would stop it. Arguments: "install",
// "install-short" (the version library keeps reporting an older version, so the install is
// undone once every file is in place) or "recover", program folder, package, manifest, public key, announced
// version, common-files folder, system folder, the operation to die at (-1: none). Prints the number of
// operations and the result when it lives to the end.
int main(int argc, char** argv) {
    if (argc != 10) {
        return 2;
    }
    const int crashAt = QByteArray(argv[9]).toInt();
    int operations = 0;
    const auto observe = [&](int operation) {
        operations = operation + 1;
        if (operation == crashAt) {
            std::raise(SIGKILL);
        }
    };
    const QString programFolder = QString::fromLocal8Bit(argv[2]);
    QTextStream out(stdout);
    if (std::strcmp(argv[1], "recover") == 0) {
        FileOperations counted(observe);
        const Recovery recovery = RecoverInterruptedInstall(programFolder, counted);
        out << operations << ' ' << RecoveryName(recovery) << '\n';
        return 0;
    }
    InstallContext context;
    context.programFolder = programFolder;
    context.packagePath = QString::fromLocal8Bit(argv[3]);
    context.manifestPath = QString::fromLocal8Bit(argv[4]);
    context.publicKeyHex = QByteArray(argv[5]);
    context.announcedVersion = QByteArray(argv[6]).toInt();
    context.commonFilesFolder = QString::fromLocal8Bit(argv[7]);
    context.system32Folder = QString::fromLocal8Bit(argv[8]);
    context.fileOperation = observe;
    if (std::strcmp(argv[1], "install-short") == 0) {
        context.installedVersion = [&context] { return std::optional<qint32>(context.announcedVersion - 1); };
    }
    QStringList queue;
    const bool installed = Install(context, queue);
    out << operations << ' ' << (installed ? "installed" : "failed") << '\n';
    return 0;
}
