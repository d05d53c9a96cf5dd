// A page whose render process is killed, with real processes: the tab or login window it
// belongs to loads it again by itself, the rest of the launcher untouched, until it keeps dying.
#include "Journey.h"
#include "ProgramOutput.h"
#include "WaitUntil.h"
#include "platform/keys.h"
#include "platform/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThread>

#include <iostream>

#include <csignal>

#include <gtest/gtest.h>

namespace {

QByteArray commandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 parentOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // "pid (name) state ppid …": the name may hold blanks and parentheses.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// The render processes of one launcher process's pages. The engine's zygote is a child of that
// process and forks the renderers, which keep the zygote's command line.
QList<qint64> renderersOf(qint64 launcher) {
    QMap<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number) {
            children[parentOf(pid)].append(pid);
        }
    }
    QList<qint64> renderers;
    for (const qint64 helper : children.value(launcher)) {
        if (commandLineOf(helper).contains("--type=zygote")) {
            renderers += children.value(helper);
        }
    }
    return renderers;
}

// The colour of one pixel of a window as the screen shows it, "#RRGGBB".
QString pixelOf(WindowHandle window, QPoint at) {
    const QString text =
        ProgramOutput(QStringLiteral("import"),
                      {"-window", QString::number(window), "-crop",
                       QStringLiteral("1x1+%1+%2").arg(at.x()).arg(at.y()), "-depth", "8", "txt:-"})
            .value_or(QString());
    // "# ImageMagick pixel enumeration: …", then "0,0: (51,170,102)  #33AA66  srgb(…)".
    return QRegularExpression(QStringLiteral("#[0-9A-F]{6}\\b")).match(text).captured();
}

// The game page's background, and the notice's.
const QString kGameColour = QStringLiteral("#33AA66");
const QString kNoticeColour = QStringLiteral("#0E1621");
constexpr QPoint kCorner{10, 10};
// The player is promised the page back within this time.
constexpr int kBackWithinMs = 5000;

class DeadRenderer : public Journey {
protected:
    // Every renderer of the process killed at once; how long until `path` was requested
    // `count` times, -1 when not within the promised time plus `pauseMs`.
    qint64 killRenderersAndTime(qint64 launcher, const QString& path, int count, int pauseMs = 0) {
        const QList<qint64> renderers = renderersOf(launcher);
        EXPECT_FALSE(renderers.isEmpty()) << "no renderer of " << launcher;
        QElapsedTimer timer;
        timer.start();
        for (const qint64 renderer : renderers) {
            EXPECT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
        }
        if (!waitUntil([&] { return requestsFor(path) == count; }, kBackWithinMs + pauseMs)) {
            return -1;
        }
        std::cout << "[ renderer ] " << path.toStdString() << " requested again " << timer.elapsed()
                  << " ms after the kill\n";
        return timer.elapsed();
    }

    QString gameOf(const QString& account) const { return "/game.htm?" + account; }
    QString loadedPath() const {
        const QSize area = pageArea(m_screen).size();
        return QStringLiteral("/loaded?%1x%2").arg(area.width()).arg(area.height());
    }
};

TEST_F(DeadRenderer, AKilledRendererReloadsItsTabAloneAtOnce) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_TRUE(waitUntil([&] { return requestsFor(gameOf("S1-alice")) == 1; }, kLoginTimeoutMs));
    const QList<qint64> first = pageProcesses();
    ASSERT_EQ(first.size(), 1);
    const qint64 alice = first.first();
    nextLoginAs("S1-bob");
    addAccountHere();
    ASSERT_TRUE(waitUntil([&] { return requestsFor(loadedPath()) == 2; }, kLoginTimeoutMs))
        << m_vek->diagnostics().toStdString();
    const WindowHandle bobsFrame = shownFrame(2);
    ASSERT_NE(bobsFrame, 0u);
    QList<qint64> both = pageProcesses();
    both.removeAll(alice);
    ASSERT_EQ(both.size(), 1);
    const qint64 bob = both.first();
    const QList<qint64> bobsRenderers = renderersOf(bob);
    ASSERT_FALSE(bobsRenderers.isEmpty());

    EXPECT_GE(killRenderersAndTime(alice, gameOf("S1-alice"), 2), 0) << m_vek->diagnostics().toStdString();
    EXPECT_FALSE(
        m_vek->diagnostic("renderer of http://127.0.0.1:18401/game.htm?S1-alice killed - reloading in 0 ms")
            .isEmpty());
    EXPECT_TRUE(waitUntil([&] { return requestsFor(loadedPath()) == 3; }, kReactionTimeoutMs))
        << "the game ran again";
    // Nothing else noticed.
    EXPECT_EQ(requestsFor(gameOf("S1-bob")), 1);
    EXPECT_EQ(renderersOf(bob), bobsRenderers);
    EXPECT_EQ(pageProcesses().size(), 2);
    EXPECT_TRUE(isProcessAlive(alice));
    EXPECT_TRUE(m_vek->running());
    EXPECT_EQ(shownFrame(2), bobsFrame);
    EXPECT_TRUE(mapped(m_main));
}

TEST_F(DeadRenderer, ATabWhoseRendererKeepsDyingShowsTheNoticeUntilThePlayerReloads) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_TRUE(waitUntil([&] { return requestsFor(loadedPath()) == 1; }, kLoginTimeoutMs))
        << m_vek->diagnostics().toStdString();
    const WindowHandle frame = shownFrame(1);
    ASSERT_NE(frame, 0u);
    const qint64 page = pageProcesses().value(0);
    EXPECT_TRUE(waitUntil([&] { return pixelOf(frame, kCorner) == kGameColour; }, kReactionTimeoutMs))
        << pixelOf(frame, kCorner).toStdString();

    // Reloaded after pauses of 0, 1, 2 and 4 s, each time once the game has run again.
    int pauseMs = 0;
    for (int reloads = 1; reloads <= 4; ++reloads) {
        ASSERT_GE(killRenderersAndTime(page, gameOf("S1-alice"), reloads + 1, pauseMs), pauseMs)
            << "after " << reloads << " kills; " << servedPaths().toStdString();
        ASSERT_TRUE(waitUntil([&] { return requestsFor(loadedPath()) == reloads + 1; }, kReactionTimeoutMs));
        pauseMs = pauseMs == 0 ? 1000 : 2 * pauseMs;
    }
    for (const qint64 renderer : renderersOf(page)) {
        ASSERT_EQ(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    }
    EXPECT_FALSE(m_vek->diagnostic("game.htm?S1-alice killed again: given up", kReactionTimeoutMs).isEmpty())
        << m_vek->diagnostics().toStdString();
    EXPECT_TRUE(waitUntil([&] { return pixelOf(frame, kCorner) == kNoticeColour; }, kReactionTimeoutMs))
        << pixelOf(frame, kCorner).toStdString();
    // Left dead, in its tab, while the rest goes on.
    QThread::msleep(2000);
    EXPECT_EQ(requestsFor(gameOf("S1-alice")), 5);
    EXPECT_EQ(shownFrame(1), frame);
    EXPECT_TRUE(isProcessAlive(page));
    EXPECT_TRUE(m_vek->running());

    // The main window's "刷新 (F5)" brings it back, and the notice goes.
    ASSERT_EQ(m_observer.ask(QStringLiteral("post %1 256 116 %2").arg(frame).arg(LAUNCHER_MARKER)), "post 1");
    EXPECT_TRUE(waitUntil([&] { return requestsFor(loadedPath()) == 6; }, kReactionTimeoutMs));
    EXPECT_FALSE(m_vek->diagnostic("game.htm?S1-alice back after giving up").isEmpty());
    EXPECT_TRUE(waitUntil([&] { return pixelOf(frame, kCorner) == kGameColour; }, kReactionTimeoutMs))
        << pixelOf(frame, kCorner).toStdString();
}

TEST_F(DeadRenderer, AKilledRendererReloadsTheLoginPage) {
    ASSERT_TRUE(launchAt("/login-shown.htm")) << m_vek->diagnostics().toStdString();
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/login-shown") == 1; }, kLoginTimeoutMs));
    const QList<qint64> logins = pageProcesses();
    ASSERT_EQ(logins.size(), 1);

    EXPECT_GE(killRenderersAndTime(logins.first(), "/login-shown.htm", 2), 0) << servedPaths().toStdString();
    EXPECT_TRUE(waitUntil([&] { return requestsFor("/login-shown") == 2; }, kReactionTimeoutMs));
    EXPECT_FALSE(
        m_vek->diagnostic("renderer of http://127.0.0.1:18401/login-shown.htm killed - reloading in 0 ms")
            .isEmpty());
    EXPECT_TRUE(isProcessAlive(logins.first()));
    EXPECT_TRUE(m_vek->running());
}

}  // namespace
