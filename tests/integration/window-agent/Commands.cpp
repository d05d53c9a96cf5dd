/*
 * Turns each stdin line into one action through a table that maps a command word to a lambda;
 * run() splits the line and hands all its words to that lambda. Missing words read as empty or 0
 * because value() falls back to a default. Each lambda says exactly one reply line. A "destroyed"
 * line can come at any moment, whenever the watcher signals.
 */
#include "Commands.h"

#include "Say.h"
#include "platform/x11/ForeignWindows.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QThread>

namespace {

quint64 number(const QStringList& words, int index) {
    // Base 0 follows C rules: "0x1a" gives 26, a leading 0 means octal, and a word that is missing
    // or unreadable gives 0.
    return words.value(index).toULongLong(nullptr, 0);
}

WindowHandle handle(const QStringList& words) {
    // Every command that takes a handle reads it from the second word.
    return static_cast<WindowHandle>(number(words, 1));
}

int integer(const QStringList& words, int index) {
    // The value is read as signed, so "-20" is usable as a coordinate.
    return static_cast<int>(words.value(index).toLongLong(nullptr, 0));
}

QByteArray utf16WithZero(const QString& text) {
    // utf16() ends in a zero unit, so size+1 units copy that zero as well: "ab" becomes 6 bytes.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
}

}  // namespace

Commands::Commands(AgentWindow& window) : m_window(window) {
    // The connection is made before any watch command, so no destruction can happen unreported.
    QObject::connect(&m_watcher, &WindowWatcher::destroyed,
                     [](WindowHandle gone) { say(QStringLiteral("destroyed %1").arg(gone)); });
    m_table = {
        {"post",
         [](const QStringList& w) {
             say("post " + flag(PostMessage(handle(w), static_cast<quint32>(number(w, 2)), number(w, 3),
                                            number(w, 4))));
         }},
        {"postlocal",
         [](const QStringList& w) {
             PostLocalMessage(handle(w), static_cast<quint32>(number(w, 2)), number(w, 3), number(w, 4));
             say("postlocal");
         }},
        {"keeplocal",
         [](const QStringList& w) {
             KeepMessageLocal(static_cast<quint32>(number(w, 1)));
             say("keeplocal");
         }},
        {"copydata",
         [](const QStringList& w) {
             QElapsedTimer clock;
             clock.start();
             // dwData is always 0. The text is the single third word, so it cannot hold a space.
             // The fourth word goes on as the last argument, and the elapsed time shows how long
             // the receiver took to answer.
             const qint64 answer = SendCopyData(handle(w), 0, utf16WithZero(w.value(2)), integer(w, 3));
             say(QStringLiteral("copydata %1 %2").arg(answer).arg(clock.elapsed()));
         }},
        {"refuse",
         [this](const QStringList& w) {
             // The refused text is marked as known, so the first copydata carrying it is answered
             // 0.
             m_window.refuse(w.value(1));
             say("refuse");
         }},
        {"stall",
         [this](const QStringList& w) {
             m_window.stallAnswers(integer(w, 1));
             say("stall");
         }},
        {"busy",
         [](const QStringList& w) {
             // It says its line first because the sleep blocks the event loop, and no reply can go
             // out until it ends.
             say("busy");
             QThread::msleep(integer(w, 1));
         }},
        {"attach",
         [this](const QStringList& w) {
             const bool attached =
                 AttachToForeign(&m_window, handle(w), QPoint(integer(w, 2), integer(w, 3)));
             // "attach <h> <x> <y> show": shown in the same turn, as a frame may do.
             if (attached && w.value(4) == "show") {
                 m_window.show();
             }
             say("attach " + flag(attached));
         }},
        {"show",
         [this](const QStringList&) {
             m_window.show();
             say("show");
         }},
        {"move",
         [](const QStringList& w) {
             const QRect rect(integer(w, 2), integer(w, 3), integer(w, 4), integer(w, 5));
             say("move " + flag(MoveWindow(handle(w), rect)));
         }},
        {"showwindow",
         [](const QStringList& w) { say("showwindow " + flag(ShowWindow(handle(w), number(w, 2)))); }},
        {"detach",
         [](const QStringList& w) {
             // Passing 0 as the new parent takes the window out of its parent and places it at the
             // given position.
             say("detach " + flag(SetParentWindow(handle(w), 0, QPoint(integer(w, 2), integer(w, 3)))));
         }},
        {"activate", [](const QStringList& w) { say("activate " + flag(ActivateWindow(handle(w)))); }},
        {"watch", [this](const QStringList& w) { say("watch " + flag(m_watcher.watch(handle(w)))); }},
        {"rect",
         [](const QStringList& w) {
             const QRect rect = WindowRect(handle(w));
             say(QStringLiteral("rect %1 %2 %3 %4")
                     .arg(rect.x())
                     .arg(rect.y())
                     .arg(rect.width())
                     .arg(rect.height()));
         }},
        {"mapped", [](const QStringList& w) { say("mapped " + flag(IsWindowMapped(handle(w)))); }},
        {"iswindow", [](const QStringList& w) { say("iswindow " + flag(IsWindow(handle(w)))); }},
        {"tray", [](const QStringList&) { say("tray " + flag(QSystemTrayIcon::isSystemTrayAvailable())); }},
        {"find",
         [](const QStringList& w) {
             QString line = "find";
             // The class is one word; the title is the remaining words joined by single spaces, so
             // runs of spaces in a title cannot be matched.
             for (const WindowHandle found : FindWindows(w.value(1).toUtf8(), w.mid(2).join(' '))) {
                 line += ' ' + QString::number(found);
             }
             say(line);
         }},
        {"quit",
         [](const QStringList&) {
             say("quit");
             // quit() asks every window to close first, and a window attached into another
             // process's never answers: the loop would go on.
             QCoreApplication::exit(0);
         }},
    };
}

void Commands::run(const QString& line) {
    // Blank lines produce no reply, and an unknown first word produces "unknown <word>".
    runLineCommand(m_table, line);
}
