#include "StartMode.h"

#include <limits>

WindowHandle g_hOwnerWnd = 0;

namespace {

constexpr qsizetype kMaxHandleArgumentChars = 15;

struct Switch {
    QStringView text;
    StartMode mode;
};

// Checked in this order; the first equal one decides.
constexpr Switch kSwitches[] = {
    {u"/webvantorD", SM_PORTAL},
    {u"/vekD", SM_SHORTCUT},
    {u"/uninst", SM_UNINSTALL},
    {u"/update", SM_INSTALLED},
    {u"/newgm", SM_NEW_GAME},
    {u"/gmhall", SM_GAME_HALL},
    {u"/Installed", SM_INSTALLED},
    {u"--type=gpu-process", SM_BROWSER_CHILD},
    {u"--type=renderer", SM_BROWSER_CHILD},
    {u"--type=utility", SM_BROWSER_CHILD},
};

// "/" and a signed decimal (the low 32 bits of the handle). Anything that cannot be such a
// handle — missing, over-long, no digits, beyond 32 bits — is null rather than a guess.
WindowHandle readHandleArgument(const QStringList& arguments, int index) {
    if (index >= arguments.size() || arguments[index].size() > kMaxHandleArgumentChars) {
        return 0;
    }
    const QStringView number = QStringView(arguments[index]).mid(1);
    qsizetype end = 0;
    if (end < number.size() && (number[end] == u'-' || number[end] == u'+')) {
        ++end;
    }
    while (end < number.size() && number[end] >= u'0' && number[end] <= u'9') {
        ++end;
    }
    bool ok = false;
    const qint64 value = number.left(end).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return 0;
    }
    // Widened with its sign, then cut back to the 32 bits a window id has.
    return static_cast<WindowHandle>(static_cast<qint32>(value));
}

}  // namespace

StartMode ParseStartMode(const QStringList& arguments) {
    g_hOwnerWnd = 0;
    if (arguments.size() < 2) {
        return SM_NORMAL;
    }
    const QString& first = arguments[1];
    StartMode mode = SM_OTHER;
    for (const Switch& candidate : kSwitches) {
        if (first.compare(candidate.text, Qt::CaseInsensitive) == 0) {
            mode = candidate.mode;
            break;
        }
    }
    if (ShowsPages(mode)) {
        g_hOwnerWnd = readHandleArgument(arguments, 2);
    }
    // An address of the launcher's URL protocol; the test is deliberately case-sensitive.
    if (first.contains(u"vekvantor", Qt::CaseSensitive)) {
        mode = SM_NORMAL;
    }
    return mode;
}
