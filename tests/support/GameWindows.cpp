/*
 * Finds and works the launcher's windows from outside its process: through an Agent's "find"
 * command, through the X helpers of XWindows.h and by running xwininfo. The lookups that wait poll
 * with waitUntil until their condition holds or their time runs out, so callers get 0, an empty
 * result or an assertion failure rather than blocking for good.
 */
#include "GameWindows.h"

#include "WaitUntil.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

WindowHandle mainWindowOf(Agent& asker, int timeoutMs) {
    WindowHandle found = 0;
    waitUntil(
        [&] {
            const QList<qint64> handles = numbersOf(asker.ask("find #32770 Vektra"));
            // More than one match counts as none, so the wait goes on until exactly one window of
            // that class and title exists.
            found = handles.size() == 1 ? static_cast<WindowHandle>(handles[0]) : 0;
            return found != 0;
        },
        timeoutMs);
    return found;
}

QRect pageArea(QSize screen) {
    // Inset 4 px left and right, 30 px at the top and 4 px at the bottom: a 1280x800 screen gives
    // 1272x766 at 4,30.
    return {4, 30, screen.width() - 8, screen.height() - 34};
}

testing::AssertionResult answerMessageBox(const QStringList& except, BoxButton button) {
    constexpr int kBoxTimeoutMs = 10000;
    constexpr int kBoxGoneTimeoutMs = 5000;
    // Sized to its text, a box is far narrower than the launcher's other windows of that title.
    constexpr int kWidestBox = 800;
    const QDeadlineTimer deadline(kBoxTimeoutMs);
    QStringList passedOver = except;
    std::optional<XWindow> box;
    while (!deadline.hasExpired()) {
        // Each pass waits only for what is left of the one deadline; a window wider than
        // kWidestBox joins those passed over, so the next pass looks for another.
        box = waitForWindow("Vektra", static_cast<int>(deadline.remainingTime()), passedOver);
        if (!box || box->geometry.width() <= kWidestBox) {
            break;
        }
        passedOver << box->id;
        box.reset();
    }
    if (!box) {
        return testing::AssertionFailure() << "no message box appeared";
    }
    const int middle = box->geometry.width() / 2;
    // Two buttons are clicked 15 px either side of the middle: a box 300 px wide gets its first at
    // x 135, its second at 165 and an only button at 150.
    const int x = button == BoxButton::First    ? middle - 15
                  : button == BoxButton::Second ? middle + 15
                                                : middle;
    if (!clickInWindow(*box, {x, box->geometry.height() - 35})) {
        return testing::AssertionFailure() << "could not click the box";
    }
    // A box that stays took no click: another window has the pointer, or the box is not the
    // one the test meant.
    if (!waitUntil([&box] { return !visibleWindowsTitled("Vektra").contains(box->id); }, kBoxGoneTimeoutMs)) {
        return testing::AssertionFailure() << "the box stayed after the click";
    }
    return testing::AssertionSuccess();
}

QList<ChildWindow> childWindowsOf(WindowHandle parent) {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-children", "-id", QString::number(parent)});
    xwininfo.waitForFinished();
    // "     0x60000b (has no name): ()  1272x766+4+30  +4+30"
    static const QRegularExpression kChild(
        QStringLiteral(R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s)"));
    QList<ChildWindow> children;
    for (const QString& line : QString::fromLocal8Bit(xwininfo.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = kChild.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        ChildWindow child;
        // xwininfo prints ids in hex, hence base 16.
        child.id = match.captured(1).toUInt(nullptr, 16);
        child.rect = QRect(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(2).toInt(),
                           match.captured(3).toInt());
        QProcess state;
        state.start("xwininfo", {"-id", QString::number(child.id)});
        state.waitForFinished();
        const QString info = QString::fromLocal8Bit(state.readAllStandardOutput());
        // A second xwininfo per child reads its map state: IsViewable and IsUnviewable both mean
        // mapped (unviewable is mapped under an unmapped ancestor); only IsUnMapped gives false.
        child.mapped = info.contains("IsViewable") || info.contains("IsUnviewable");
        children.append(child);
    }
    return children;
}
