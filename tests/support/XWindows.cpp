/*
 * Finds other processes' windows and sends them pointer and key input by running xdotool, plus
 * xwininfo for the window tree. Each function runs one tool through ProgramOutput and parses its
 * text. A missing result from the tool is read as empty output, so lookups yield nothing and
 * actions return false. Window ids travel as decimal strings, as xdotool prints them, while
 * treePlaceOf parses xwininfo's hexadecimal ids.
 */
#include "XWindows.h"

#include "ProgramOutput.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

std::optional<QString> xdotool(const QStringList& arguments) {
    return ProgramOutput(QStringLiteral("xdotool"), arguments);
}

// Reads xdotool's --shell output, lines such as X=10; all four keys must be present, or there is
// no geometry.
std::optional<QRect> geometryOf(const QString& id) {
    const QString shell = xdotool({"getwindowgeometry", "--shell", id}).value_or(QString());
    const auto value = [&shell](const char* key) {
        // MultilineOption makes ^ and $ anchor at each line, so a key matches only a whole line
        // holding a signed integer.
        const QRegularExpression line(QStringLiteral("^%1=(-?\\d+)$").arg(key),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(shell);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = value("X"), y = value("Y"), width = value("WIDTH"), height = value("HEIGHT");
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return QRect(*x, *y, *width, *height);
}

}  // namespace

std::optional<XWindow> waitForWindow(const QString& title, int timeoutMs, const QStringList& except) {
    std::optional<XWindow> found;
    waitUntil(
        [&] {
            for (const QString& id : visibleWindowsTitled(title)) {
                if (except.contains(id)) {
                    continue;
                }
                // A window at most one pixel wide is passed over; a later poll, every 50 ms, may
                // find it grown.
                if (const auto geometry = geometryOf(id); geometry && geometry->width() > 1) {
                    found = XWindow{id, *geometry};
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 50);
    return found;
}

QStringList visibleWindowsTitled(const QString& title) {
    // The title is escaped and anchored, so "Game" matches only a window titled exactly Game and
    // not "Game Setup".
    const QString pattern = '^' + QRegularExpression::escape(title) + '$';
    return xdotool({"search", "--onlyvisible", "--name", pattern})
        .value_or(QString())
        .split('\n', Qt::SkipEmptyParts);
}

std::optional<XWindow> visibleWindowNamed(const QString& instanceName) {
    const QString pattern = '^' + QRegularExpression::escape(instanceName) + '$';
    const QStringList ids = xdotool({"search", "--onlyvisible", "--classname", pattern})
                                .value_or(QString())
                                .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        // A window whose geometry cannot be read is skipped in favour of the next match.
        if (const auto geometry = geometryOf(id)) {
            return XWindow{id, *geometry};
        }
    }
    return std::nullopt;
}

bool clickInWindow(const XWindow& window, QPoint point, int button, int clicks) {
    const QPoint at = window.geometry.topLeft() + point;
    // A move with --sync to where the pointer already is waits for ever.
    const bool there = xdotool({"getmouselocation"})
                           .value_or(QString())
                           .startsWith(QStringLiteral("x:%1 y:%2 ").arg(at.x()).arg(at.y()));
    // The trailing space in the location check keeps x:10 y:20 from matching x:10 y:205. The click
    // runs only after the move succeeds or is skipped.
    return (there || xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())})) &&
           xdotool({"click", "--repeat", QString::number(clicks), "--delay", "80", QString::number(button)});
}

bool dragInWindow(const XWindow& window, QPoint from, QPoint to) {
    const QPoint start = window.geometry.topLeft() + from;
    const QPoint end = window.geometry.topLeft() + to;
    // No --sync to the start: the pointer may be there already, and it would wait for ever.
    QStringList steps{
        "mousemove", QString::number(start.x()), QString::number(start.y()), "sleep", "0.1", "mousedown",
        "1"};
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
        // From (0,0) to (100,50) the pointer stops at (20,10), (40,20) and so on, ending exactly
        // on (100,50).
        const QPoint at = start + (end - start) * i / kSteps;
        steps << "sleep"
              << "0.05"
              << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    steps << "sleep"
          << "0.2"
          << "mouseup"
          << "1";
    // One xdotool call runs the whole chain, so the button stays down across every move.
    return xdotool(steps).has_value();
}

bool pressKeys(const QString& keys) {
    return xdotool({"key", keys}).has_value();
}

bool pressAndReleaseAtOnce(const QString& keys) {
    // --delay 0 removes the pause xdotool otherwise leaves between keys.
    return xdotool({"key", "--delay", "0", keys}).has_value();
}

bool pressHeld(const QString& modifier, const QString& key) {
    return xdotool({"keydown", modifier, "key", key, "sleep", "0.5", "keyup", modifier}).has_value();
}

QSize displaySize() {
    const QStringList size = xdotool({"getdisplaygeometry"}).value_or(QString()).split(' ');
    // Expects two space-separated numbers; any other output gives an invalid QSize.
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
}

TreePlace treePlaceOf(WindowHandle window) {
    const QString tree =
        ProgramOutput(QStringLiteral("xwininfo"), {"-children", "-id", QString::number(window)})
            .value_or(QString());
    const auto idAfter = [&tree](const char* label) {
        const QRegularExpression line(QStringLiteral("%1 window id: (0x[0-9a-f]+)").arg(label));
        // Parses the hexadecimal id after the label; a missing line gives handle 0.
        return static_cast<WindowHandle>(line.match(tree).captured(1).toUInt(nullptr, 16));
    };
    return {idAfter("Parent"), idAfter("Root")};
}

WindowHandle focusedWindow() {
    // The output is a decimal id; empty output gives handle 0.
    return xdotool({"getwindowfocus", "-f"}).value_or(QString()).toUInt();
}
