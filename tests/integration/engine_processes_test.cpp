// The browser engine's own processes (zygote, renderers, GPU and utility processes) end with
// the launcher process that started them, however it ends.
#include "Journey.h"
#include "WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <iostream>
#include <tuple>

namespace {

// Every engine process started under this test's HOME, whichever launcher process started it.
QList<qint64> engineProcessesOf(const QString& home) {
    QList<qint64> found;
    const QByteArray homeEntry = "HOME=" + QFile::encodeName(home);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                           .symLinkTarget()
                           .endsWith("QtWebEngineProcess")) {
            continue;
        }
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(homeEntry)) {
            found.append(pid);
        }
    }
    return found;
}

class EngineProcesses : public Journey {
protected:
    // Kills `owner` and returns how long its engine processes outlived it, in ms; -1 when some
    // were still there after the wait.
    qint64 lingerAfterKilling(qint64 owner, const QList<qint64>& before) {
        QElapsedTimer clock;
        EXPECT_EQ(::kill(static_cast<pid_t>(owner), SIGKILL), 0);
        clock.start();
        const auto stillThere = [&] {
            const QList<qint64> now = engineProcessesOf(m_home.path());
            return std::any_of(before.begin(), before.end(), [&](qint64 pid) { return now.contains(pid); });
        };
        if (!waitUntil([&] { return !stillThere(); }, kLingerLimitMs)) {
            return -1;
        }
        return clock.elapsed();
    }
    static constexpr int kLingerLimitMs = 5000;
};

TEST_F(EngineProcesses, EndWithTheLauncherProcessThatStartedThemEvenWhenItIsKilled) {
    ASSERT_TRUE(launch()) << m_vek->diagnostics().toStdString();
    ASSERT_FALSE(m_vek->diagnostic("accepted as tab 1", kLoginTimeoutMs).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/game.htm?S1-alice") == 1; }, kLoginTimeoutMs));
    const QList<qint64> pages = pageProcesses();
    ASSERT_EQ(pages.size(), 1);
    const QList<qint64> pageEngine = engineProcessesOf(m_home.path());
    ASSERT_GE(pageEngine.size(), 2) << "a zygote and a renderer at least";

    // A login that waits for the player has an engine of its own.
    nextLoginAt("/index.html");
    addAccountHere();
    ASSERT_TRUE(waitUntil([&] { return pageProcesses().size() == 2; }, kReactionTimeoutMs));
    const qint64 login = pageProcesses().at(pageProcesses().at(0) == pages.first() ? 1 : 0);
    ASSERT_TRUE(waitUntil([&] { return engineProcessesOf(m_home.path()).size() >= pageEngine.size() + 2; },
                          kLoginTimeoutMs));
    QList<qint64> loginEngine = engineProcessesOf(m_home.path());
    for (qint64 pid : pageEngine) {
        loginEngine.removeAll(pid);
    }

    for (const auto& [role, owner, engine] :
         {std::tuple{"page", pages.first(), pageEngine}, std::tuple{"login", login, loginEngine}}) {
        const qint64 linger = lingerAfterKilling(owner, engine);
        std::cout << "engine processes of a killed " << role << " process: " << engine.size()
                  << ", gone after " << linger << " ms\n";
        EXPECT_GE(linger, 0) << role
                             << " left behind: " << testing::PrintToString(engineProcessesOf(m_home.path()));
    }
}

}  // namespace
