#include "XWindows.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace {

// Its output, or nothing when it failed.
std::optional<QString> output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> xdotool(const QStringList& arguments) {
    return output(QStringLiteral("xdotool"), arguments);
}

std::optional<QRect> geometryOf(const QString& id) {
    const QString shell = xdotool({"getwindowgeometry", "--shell", id}).value_or(QString());
    const auto value = [&shell](const char* key) {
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
    const QDeadlineTimer deadline(timeoutMs);
    const QString pattern = '^' + QRegularExpression::escape(title) + '$';
    while (!deadline.hasExpired()) {
        const QStringList ids = xdotool({"search", "--onlyvisible", "--name", pattern})
                                    .value_or(QString())
                                    .split('\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            if (except.contains(id)) {
                continue;
            }
            if (const auto geometry = geometryOf(id); geometry && geometry->width() > 1) {
                return XWindow{id, *geometry};
            }
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

bool clickInWindow(const XWindow& window, QPoint point, int button) {
    const QPoint at = window.geometry.topLeft() + point;
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({"click", QString::number(button)});
}

bool pressKeys(const QString& keys) {
    return xdotool({"key", keys}).has_value();
}

bool pressHeld(const QString& modifier, const QString& key) {
    return xdotool({"keydown", modifier, "key", key, "sleep", "0.5", "keyup", modifier}).has_value();
}

QSize displaySize() {
    const QStringList size = xdotool({"getdisplaygeometry"}).value_or(QString()).split(' ');
    return size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
}

TreePlace treePlaceOf(WindowHandle window) {
    const QString tree =
        output(QStringLiteral("xwininfo"), {"-children", "-id", QString::number(window)}).value_or(QString());
    const auto idAfter = [&tree](const char* label) {
        const QRegularExpression line(QStringLiteral("%1 window id: (0x[0-9a-f]+)").arg(label));
        return static_cast<WindowHandle>(line.match(tree).captured(1).toUInt(nullptr, 16));
    };
    return {idAfter("Parent"), idAfter("Root")};
}

WindowHandle focusedWindow() {
    return xdotool({"getwindowfocus", "-f"}).value_or(QString()).toUInt();
}
