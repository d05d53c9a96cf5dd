#include "KeyEchoEdit.h"
#include "Output.h"
#include "platform/x11/LowLevelKeyboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdio>

namespace {

int listen(QApplication& app) {
    LowLevelKeyboard keyboard;
    const auto report = [](const char* kind) {
        return [kind](int virtualKey, int modifiers) {
            printLine(QStringLiteral("%1 %2 %3 %4")
                          .arg(kind)
                          .arg(virtualKey)
                          .arg(modifiers)
                          .arg(CurrentModifiers()));
        };
    };
    QObject::connect(&keyboard, &LowLevelKeyboard::keyDown, report("down"));
    QObject::connect(&keyboard, &LowLevelKeyboard::keyUp, report("up"));
    if (!keyboard.start()) {
        std::fputs("key-listener: no XInput 2 on this display\n", stderr);
        return 1;
    }
    printLine("ready");
    return app.exec();
}

// Ready once the window holds the X focus, so the test's keys reach it.
int edit(QApplication& app) {
    KeyEchoEdit window;
    window.setWindowTitle("key-listener edit");
    window.resize(300, 40);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [&window](QWindow* focused) {
        if (focused && focused == window.windowHandle()) {
            printLine("ready");
        }
    });
    window.show();
    window.activateWindow();
    return app.exec();
}

}  // namespace

// "listen": report every key of the desktop (down|up <virtual key> <modifier set>
// <CurrentModifiers()>). "edit": a focused window that echoes its own keys.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == "listen") {
        return listen(app);
    }
    if (arguments.value(1) == "edit") {
        return edit(app);
    }
    std::fputs("usage: key-listener listen|edit\n", stderr);
    return 2;
}
