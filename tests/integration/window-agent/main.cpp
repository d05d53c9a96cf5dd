// window-agent <title> <class> [hidden]: one plain top-level window with that title and
// WM_CLASS class, shown unless "hidden". Says "handle <id>" once the X server knows the window,
// then obeys the commands in Commands.h, one per line on stdin, until "quit" or the end of stdin.
#include "AgentWindow.h"
#include "Commands.h"
#include "Say.h"
#include "StdinLines.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowQueries.h"

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        say("usage: window-agent <title> <class> [hidden]");
        return 2;
    }
    AgentWindow window(arguments[1], arguments[2].toUtf8());
    if (arguments.value(3) != "hidden") {
        window.show();
    }
    // A round trip: the window exists in the server (and, without a window manager, is mapped)
    // before anyone hears of it.
    const WindowHandle handle = HandleOf(&window);
    if (!IsWindow(handle)) {
        return 1;
    }
    say(QStringLiteral("handle %1").arg(handle));

    Commands commands(window);
    StdinLines input;
    QObject::connect(&input, &StdinLines::line, [&commands](const QString& line) { commands.run(line); });
    // exit(), not quit(): quit() waits for every window to agree to close, and an attached
    // window never does.
    QObject::connect(&input, &StdinLines::closed, [] { QCoreApplication::exit(0); });
    return application.exec();
}
