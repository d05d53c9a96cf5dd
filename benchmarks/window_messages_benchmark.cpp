// Messages between two processes, as the main window and its pages exchange them: a posted
// message's round trip (this process posts, the peer posts it straight back), a burst of posts
// in flight at once, and a WM_COPYDATA call answered by the peer. Wall-clock times: the
// waiting is the cost. The peer is this program
// started again with --peer.
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWidget>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

constexpr char kPeerOption[] = "--peer";
constexpr quint32 kMessage = 0x0400 + 5;

// The peer's window: every message goes back where it came from, every WM_COPYDATA is accepted.
class Peer : public QWidget, public MessageTarget {
public:
    explicit Peer(WindowHandle caller) : m_caller(caller) {}

    qint64 handleMessage(quint32 message, quint64 wParam, quint64 lParam) override {
        if (message == WM_COPYDATA) {
            return 1;
        }
        PostMessage(m_caller, message, wParam, lParam);
        return 0;
    }

private:
    WindowHandle m_caller;
};

class Caller : public QWidget, public MessageTarget {
public:
    qint64 handleMessage(quint32, quint64, quint64) override {
        ++received;
        return 0;
    }
    quint64 received = 0;
};

Caller* g_caller = nullptr;
WindowHandle g_peer = 0;

// False when the echoes stop coming.
bool awaitEchoes(quint64 count) {
    const QDeadlineTimer deadline(5000);
    while (g_caller->received < count) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// For reference: one request answered by the X server, what a first post to a window adds (later
// posts to it go without waiting for the server).
void ServerRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsWindow(g_peer));
    }
}

void PostedMessageRoundTrip(benchmark::State& state) {
    quint64 sent = g_caller->received;
    for (auto _ : state) {
        if (!PostMessage(g_peer, kMessage, sent, 0) || !awaitEchoes(++sent)) {
            state.SkipWithError("the peer stopped answering");
            break;
        }
    }
    state.counters["messages/s"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void PostedMessagesInFlight(benchmark::State& state) {
    const auto burst = static_cast<quint64>(state.range(0));
    quint64 sent = g_caller->received;
    for (auto _ : state) {
        for (quint64 i = 0; i < burst; ++i) {
            PostMessage(g_peer, kMessage, sent++, 0);
        }
        if (!awaitEchoes(sent)) {
            state.SkipWithError("the peer stopped answering");
            break;
        }
    }
    state.counters["messages/s"] =
        benchmark::Counter(2.0 * burst * state.iterations(), benchmark::Counter::kIsRate);
}

void CopyDataRoundTrip(benchmark::State& state) {
    const QByteArray bytes(state.range(0), 'a');
    for (auto _ : state) {
        if (SendCopyData(g_peer, 0, bytes, 5000) != 1) {
            state.SkipWithError("the peer did not answer");
            break;
        }
    }
}

BENCHMARK(ServerRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PostedMessageRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PostedMessagesInFlight)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
// An account ("S1-alice" in UTF-16 with its zero), and 8191 characters with the zero.
BENCHMARK(CopyDataRoundTrip)->Arg(18)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime();

int runPeer(WindowHandle caller) {
    Peer peer(caller);
    // The round trip makes sure the server knows the window before the caller hears of it.
    if (!IsWindow(HandleOf(&peer))) {
        return 1;
    }
    std::printf("%u\n", HandleOf(&peer));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kPeerOption) == 0) {
        return runPeer(QByteArray(argv[2]).toUInt());
    }
    Caller caller;
    g_caller = &caller;
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(), {kPeerOption, QString::number(HandleOf(&caller))});
    if (!IsWindow(HandleOf(&caller)) || !peer.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the peer did not start\n");
        return 1;
    }
    g_peer = peer.readLine().trimmed().toUInt();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    peer.kill();
    peer.waitForFinished();
    return 0;
}
