#include "CUpdateApp.h"
#include "VersionProbe.h"
#include "platform/version_library.h"

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Asked by an updater for the version a library reports: the library runs here, in a
    // process that does nothing else.
    if (argc == 3 && std::strcmp(argv[1], kVersionLibraryArgument) == 0) {
        const std::optional<qint32> version = CallVersionLibrary(QString::fromLocal8Bit(argv[2]));
        return version && std::printf("%d\n", *version) > 0 ? 0 : 1;
    }
    // The skinned window is an X11 window, as the launcher's are.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    CUpdateApp app(arguments);
    app.InitInstance(argc, argv);
    return 0;
}
