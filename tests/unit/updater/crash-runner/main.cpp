#include "Install.h"

#include <QString>
#include <QTextStream>

#include <csignal>

// Installs as the updater does and dies at the numbered file operation, the way a power cut or
// a killed process would stop it. Arguments: program folder, package, signature, public key,
// common-files folder, system folder, the operation to die at (-1: none). Prints the number of
// operations and the result when it lives to the end.
int main(int argc, char** argv) {
    if (argc != 8) {
        return 2;
    }
    InstallContext context;
    context.programFolder = QString::fromLocal8Bit(argv[1]);
    context.packagePath = QString::fromLocal8Bit(argv[2]);
    context.signaturePath = QString::fromLocal8Bit(argv[3]);
    context.publicKeyHex = QByteArray(argv[4]);
    context.commonFilesFolder = QString::fromLocal8Bit(argv[5]);
    context.system32Folder = QString::fromLocal8Bit(argv[6]);
    const int crashAt = QByteArray(argv[7]).toInt();
    int operations = 0;
    context.fileOperation = [&](int operation) {
        operations = operation + 1;
        if (operation == crashAt) {
            std::raise(SIGKILL);
        }
    };
    QStringList queue;
    const bool installed = Install(context, queue);
    QTextStream(stdout) << operations << ' ' << (installed ? "installed" : "failed") << '\n';
    return 0;
}
