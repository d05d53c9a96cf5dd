#include "HiddenLauncher.h"

#include "launcher/messages/MessageTable.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QLoggingCategory>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcHiddenLauncher, "vek.startup", QtWarningMsg)

bool ShowHiddenLauncher() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    const QList<qint64> copies = processesRunningImage(folders::programFile());
    for (const WindowHandle window : FindWindows("#32770", QStringLiteral("Vektra"))) {
        // A main window off the screen with pages in it was hidden (or minimised) by the
        // player; one still waiting for its first page has none.
        if (IsWindowMapped(window) || !HasChildWindows(window) || !copies.contains(WindowProcess(window))) {
            continue;
        }
        // What a click on its notification icon would do.
        if (PostMessage(window, UM_TRAY_NOTIFY, 1, WM_LBUTTONUP)) {
            qCInfo(lcHiddenLauncher, "launcher %u shown again instead of a second one", window);
            return true;
        }
    }
    return false;
}
