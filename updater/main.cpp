#include "CUpdateApp.h"

#include <QString>

int main(int argc, char** argv) {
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
