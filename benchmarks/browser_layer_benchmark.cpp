// What the browser layer costs a player on the first page of a fresh process: the time from
// creating a browser to the end of its page's load, and the memory of the whole engine (this
// process and every helper it started) once the page has settled. One run measures one
// process, because the first page is the one a player waits for; the driver script starts it
// several times and compares the layer, set up exactly as the launcher sets it up, with a
// minimal program that leaves every engine default alone.
//
//   browser_layer_benchmark --mode=layer|plain [--settle-ms=N] [--timeout-ms=N]
//                           [--scene-graph=software] [--http-cache-max=BYTES]
//                           [--attribute=Name=0|1 ...] [--probe] [--screenshot=FILE]
//
// --scene-graph, --http-cache-max and --attribute try a setting on the layer before its engine
// or its browser exists, so that a candidate can be measured before the layer adopts it (the
// layer already composes in software when the GL is a software rasteriser; "software" forces
// it on any GL). Engine switches to try
// go into QTWEBENGINE_CHROMIUM_FLAGS, which the layer keeps and adds its own to. --probe and
// --screenshot run after the measurement: what the page can still do, and what it looks like.
//
// One line on standard output, fields as name=value:
//   mode; create_ms (browser created -> load end); engine_ms (first engine object -> load end);
//   process_ms (program start -> load end); pss_kib (summed over the tree); unique_kib (the
//   tree's physical pages, each once; -1 without root); foreign_engines (other processes that
//   map the engine's library, which lowers PSS); processes; each process's role and
//   PSS; then the probe's fields. Exit status 1 when the page did not load.
#include "BrowserRuntime.h"
#include "CRenderHandler.h"
#include "CefBrowser.h"
#include "CefHandlers.h"
#include "CefRuntime.h"
#include "ProcessMemory.h"
#include "ProcessProfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// The layer sends standard error to the runtime's log file; the benchmark's own complaints go
// where the benchmark was started.
FILE* g_errors = stderr;

// A small game page: markup, a style, a script of its own that draws on a canvas.
constexpr char kPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Vektra</title>
<style>body{margin:0;background:#102030;color:#e0e8f0;font:14px sans-serif}
#hud{position:absolute;left:8px;top:8px}</style></head>
<body><canvas id="stage" width="800" height="560"></canvas>
<div id="hud">服务器 S1 · 准备就绪</div>
<script src="/game.js"></script></body></html>
)";

constexpr char kScript[] = R"(
const stage = document.getElementById('stage').getContext('2d');
const tiles = [];
for (let i = 0; i < 400; ++i) tiles.push({x: (i % 20) * 40, y: Math.floor(i / 20) * 28, h: (i * 37) % 360});
for (const t of tiles) { stage.fillStyle = 'hsl(' + t.h + ',40%,30%)'; stage.fillRect(t.x, t.y, 38, 26); }
stage.fillStyle = '#fff'; stage.font = '24px sans-serif'; stage.fillText('Vektra', 360, 290);
localStorage.setItem('lastServer', 'S1');
)";

// Answers every request on a loopback port: the page, its script, 404 for anything else.
class PageServer : public QTcpServer {
public:
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    static void answer(QTcpSocket* socket) {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        const QByteArray path = request.split(' ').value(1);
        QByteArray status = "200 OK";
        QByteArray type;
        QByteArray body;
        if (path == "/") {
            type = "text/html; charset=utf-8";
            body = kPage;
        } else if (path == "/game.js") {
            type = "text/javascript";
            body = kScript;
        } else {
            status = "404 Not Found";
            type = "text/plain";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

struct Options {
    QByteArray mode;
    int settleMs = 2000;
    int timeoutMs = 60000;
    bool probe = false;
    QByteArray sceneGraph;
    QString screenshot;
    std::optional<qint64> httpCacheMax;
    QList<QPair<QWebEngineSettings::WebAttribute, bool>> attributes;
};

const QMap<QByteArray, QWebEngineSettings::WebAttribute>& knownAttributes() {
    static const QMap<QByteArray, QWebEngineSettings::WebAttribute> attributes{
        {"AutoLoadIconsForPage", QWebEngineSettings::AutoLoadIconsForPage},
        {"DnsPrefetchEnabled", QWebEngineSettings::DnsPrefetchEnabled},
        {"Accelerated2dCanvasEnabled", QWebEngineSettings::Accelerated2dCanvasEnabled},
        {"ScrollAnimatorEnabled", QWebEngineSettings::ScrollAnimatorEnabled},
        {"NavigateOnDropEnabled", QWebEngineSettings::NavigateOnDropEnabled},
    };
    return attributes;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const auto valueOf = [&](const char* name) -> std::optional<QByteArray> {
            const QByteArray prefix = QByteArray(name) + '=';
            if (!argument.startsWith(prefix)) {
                return std::nullopt;
            }
            return argument.mid(prefix.size());
        };
        if (auto mode = valueOf("--mode")) {
            options.mode = *mode;
        } else if (auto settle = valueOf("--settle-ms")) {
            options.settleMs = settle->toInt();
        } else if (auto timeout = valueOf("--timeout-ms")) {
            options.timeoutMs = timeout->toInt();
        } else if (auto sceneGraph = valueOf("--scene-graph")) {
            options.sceneGraph = *sceneGraph;
            if (options.sceneGraph != "software") {
                std::fprintf(stderr, "--scene-graph is software\n");
                return std::nullopt;
            }
        } else if (auto screenshot = valueOf("--screenshot")) {
            options.screenshot = QFile::decodeName(*screenshot);
        } else if (argument == "--probe") {
            options.probe = true;
        } else if (auto cacheMax = valueOf("--http-cache-max")) {
            options.httpCacheMax = cacheMax->toLongLong();
        } else if (auto attribute = valueOf("--attribute")) {
            const QList<QByteArray> parts = attribute->split('=');
            if (parts.size() != 2 || !knownAttributes().contains(parts[0])) {
                std::fprintf(stderr, "unknown attribute: %s\n", attribute->constData());
                return std::nullopt;
            }
            options.attributes.append({knownAttributes().value(parts[0]), parts[1] == "1"});
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return std::nullopt;
        }
    }
    if (options.mode != "layer" && options.mode != "plain") {
        std::fprintf(stderr, "usage: %s --mode=layer|plain [options]; see the source's first lines\n",
                     argv[0]);
        return std::nullopt;
    }
    return options;
}

// ---- memory of the process tree ----

struct ProcessMemory {
    qint64 pid = 0;
    QByteArray role;
    qint64 pssKib = 0;
};

qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The name in parentheses may hold blanks; the fields after it do not.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

QByteArray roleOf(qint64 pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) {
        return "gone";
    }
    QByteArray role = "browser";
    for (const QByteArray& word : cmdline.readAll().split('\0')) {
        if (word.startsWith("--type=")) {
            role = word.mid(7);
        } else if (word.startsWith("--utility-sub-type=")) {
            role += ':' + word.mid(word.lastIndexOf('.') + 1);
        } else if (word == "--no-zygote-sandbox") {
            role += ":unsandboxed";
        }
    }
    return role;
}

// This process and all its descendants: the engine's helpers are started by this process,
// and its renderers by the helpers.
QList<ProcessMemory> processTreeMemory() {
    QMap<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number) {
            children[parentOf(pid)].append(pid);
        }
    }
    QList<ProcessMemory> tree;
    QList<QPair<qint64, QByteArray>> pending{{getpid(), QByteArray()}};
    while (!pending.isEmpty()) {
        const auto [pid, parentRole] = pending.takeFirst();
        // What a zygote forks keeps the zygote's command line: the generic one forks renderers.
        const QByteArray role = parentRole == "zygote"               ? QByteArray("renderer")
                                : parentRole == "zygote:unsandboxed" ? QByteArray("unsandboxed-child")
                                                                     : roleOf(pid);
        tree.append({pid, role, PssKib(pid)});
        for (const qint64 child : children.value(pid)) {
            pending.append({child, role});
        }
    }
    return tree;
}

// Processes outside the tree that map the engine's library: while there are any, PSS credits
// part of the library's pages to them and the tree's sum comes out too low.
int foreignEngineProcesses(const QList<ProcessMemory>& tree) {
    QSet<qint64> own;
    for (const ProcessMemory& process : tree) {
        own.insert(process.pid);
    }
    int foreign = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || own.contains(pid)) {
            continue;
        }
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore")) {
            ++foreign;
        }
    }
    return foreign;
}

// ---- what the page can do ----

// Run after the measurement, on request: what a game page relies on, so that an engine switch
// that saves memory can be checked to take nothing away. Audio starts from a click, as the
// engine lets a page play sound only after the player's gesture.
constexpr char kProbe[] = R"(
window.__probe = null;
window.__probeAudio = new Promise(done => document.addEventListener('click', () => {
  try {
    const context = new AudioContext();
    const tone = context.createOscillator();
    const gain = context.createGain();
    gain.gain.value = 0.01;
    tone.connect(gain).connect(context.destination);
    tone.start();
    setTimeout(() => done(context.state + '@' + context.currentTime.toFixed(2)), 700);
  } catch (e) { done('error'); }
}, {once: true}));
(async () => {
  const r = {};
  const gl = document.createElement('canvas').getContext('webgl');
  r.webgl = gl ? 'yes' : 'no';
  if (gl) {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    r.gl_renderer = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  }
  r.webgl2 = document.createElement('canvas').getContext('webgl2') ? 'yes' : 'no';
  r.wasm = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) ? 'yes' : 'no';
  try {
    const worker = new Worker(URL.createObjectURL(new Blob(['onmessage = e => postMessage(e.data * 2)'])));
    r.worker = await new Promise(done => {
      worker.onmessage = e => done(String(e.data));
      worker.postMessage(21);
      setTimeout(() => done('timeout'), 3000);
    });
  } catch (e) { r.worker = 'error'; }
  try {
    r.indexeddb = await new Promise(done => {
      const request = indexedDB.open('probe');
      request.onsuccess = () => done('yes');
      request.onerror = () => done('no');
    });
  } catch (e) { r.indexeddb = 'error'; }
  r.localstorage = localStorage.getItem('lastServer') === 'S1' ? 'yes' : 'no';
  r.raf_fps = await new Promise(done => {
    const stage = document.getElementById('stage').getContext('2d');
    let frames = 0;
    const start = performance.now();
    const frame = now => {
      stage.fillStyle = 'hsl(' + (frames * 7) % 360 + ',50%,40%)';
      stage.fillRect((frames * 13) % 760, 100, 40, 40);
      ++frames;
      if (now - start < 2000) requestAnimationFrame(frame); else done((frames * 1000 / (now - start)).toFixed(1));
    };
    requestAnimationFrame(frame);
  });
  try { r.fetch = String((await fetch('/game.js')).status); } catch (e) { r.fetch = 'error'; }
  r.audio = await window.__probeAudio;
  window.__probe = Object.entries(r).map(([k, v]) => 'probe_' + k + '=' + String(v).replace(/\s+/g, '_')).join(' ');
})();
)";

// Clicks into the page (the player's gesture), then waits for the probe's answer.
void probe(QWebEngineView* view, std::function<void(QByteArray)> done) {
    QWebEnginePage* page = view->page();
    page->runJavaScript(QString::fromUtf8(kProbe));
    QTimer::singleShot(300, view, [view] {
        QWidget* input = view->focusProxy() ? view->focusProxy() : view;
        const QPointF at(400, 300);
        QMouseEvent press(QEvent::MouseButtonPress, at, input->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(input, &press);
        QCoreApplication::sendEvent(input, &release);
    });
    auto* poll = new QTimer(view);
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, view, [page, poll, deadline, done] {
        if (deadline->hasExpired(15000)) {
            poll->stop();
            poll->deleteLater();
            done("probe=timeout");
            return;
        }
        page->runJavaScript(QStringLiteral("window.__probe"), [poll, done](const QVariant& result) {
            if (poll->isActive() && result.typeId() == QMetaType::QString) {
                poll->stop();
                poll->deleteLater();
                QByteArray roles;
                for (const ProcessMemory& process : processTreeMemory()) {
                    roles += (roles.isEmpty() ? "" : ",") + process.role;
                }
                done(result.toString().toUtf8() + " probe_processes=" + roles);
            }
        });
    });
    poll->start(100);
}

// ---- how the views are composed ----

// Before the engine's first object: the engine reads the choice when it starts.
void chooseSceneGraph(const QByteArray& choice) {
    if (choice == "software") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

// ---- the two ways of showing the page ----

class LoadEndClient : public CefClient, public CefLoadHandler {
public:
    LoadEndClient(std::function<void(CefRefPtr<CefBrowser>)> loaded, std::function<void()> failed)
        : m_loaded(std::move(loaded)), m_failed(std::move(failed)) {}
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override {
        if (frame->IsMain()) {
            httpStatusCode == 200 ? m_loaded(browser) : m_failed();
        }
    }
    void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, cef_errorcode_t, const CefString&,
                     const CefString&) override {
        if (frame->IsMain()) {
            m_failed();
        }
    }

private:
    std::function<void(CefRefPtr<CefBrowser>)> m_loaded;
    std::function<void()> m_failed;
    IMPLEMENT_REFCOUNTING(LoadEndClient);
};

struct Clock {
    QElapsedTimer sinceStart;
    qint64 engineNs = 0;
    qint64 createNs = 0;
    qint64 loadEndNs = 0;
};

double millisecondsBetween(qint64 fromNs, qint64 toNs) {
    return static_cast<double>(toNs - fromNs) / 1e6;
}

QByteArray measurement(const Options& options, const Clock& clock) {
    const QList<ProcessMemory> tree = processTreeMemory();
    qint64 total = 0;
    QByteArray detail;
    for (const ProcessMemory& process : tree) {
        total += process.pssKib;
        detail += ' ' + process.role + '=' + QByteArray::number(process.pssKib);
    }
    const qint64 unique = UniqueKib(PidsOf(tree));
    return QByteArray("mode=") + options.mode +
           QString::asprintf(
               " create_ms=%.1f engine_ms=%.1f process_ms=%.1f pss_kib=%lld unique_kib=%lld "
               "foreign_engines=%d processes=%lld",
               millisecondsBetween(clock.createNs, clock.loadEndNs),
               millisecondsBetween(clock.engineNs, clock.loadEndNs), millisecondsBetween(0, clock.loadEndNs),
               static_cast<long long>(total), static_cast<long long>(unique), foreignEngineProcesses(tree),
               static_cast<long long>(tree.size()))
               .toLatin1() +
           detail;
}

}  // namespace

int main(int argc, char** argv) {
    Clock clock;
    clock.sinceStart.start();
    if (FILE* errors = fdopen(dup(STDERR_FILENO), "w")) {
        g_errors = errors;
        setvbuf(g_errors, nullptr, _IONBF, 0);
    }
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    // A first start: no profile, cache or settings left by an earlier run, in either mode.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/browser-layer-benchmark-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qunsetenv(variable);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // As the launcher does; a minimal engine program is advised to do the same.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    PageServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "no loopback port\n");
        return 2;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());

    int status = 0;
    std::function<void()> finish;
    bool loaded = false;
    QPointer<QWebEngineView> view;
    const auto onLoaded = [&] {
        if (loaded) {
            return;
        }
        loaded = true;
        clock.loadEndNs = clock.sinceStart.nsecsElapsed();
        QTimer::singleShot(options->settleMs, &application, [&] {
            const QByteArray line = measurement(*options, clock);
            const auto print = [&, line](const QByteArray& tail) {
                std::printf("%s%s\n", line.constData(), tail.constData());
                std::fflush(stdout);
                finish();
            };
            // What the X server shows of the view, to compare one way of composing with another.
            if (!options->screenshot.isEmpty() && view && view->screen()) {
                const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
                view->screen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(options->screenshot);
            }
            if (options->probe && view) {
                probe(view, [print](const QByteArray& result) { print(' ' + result); });
            } else {
                print(QByteArray());
            }
        });
    };
    const auto onFailed = [&] {
        if (loaded) {
            return;
        }
        loaded = true;
        std::fprintf(g_errors, "the page did not load\n");
        status = 1;
        QTimer::singleShot(0, &application, [&] { finish(); });
    };
    QTimer::singleShot(options->timeoutMs, &application, [&] {
        if (!loaded) {
            onFailed();
        }
    });

    if (options->mode == "layer") {
        clock.engineNs = clock.sinceStart.nsecsElapsed();
        chooseSceneGraph(options->sceneGraph);
        InitialiseBrowserRuntime(CefMainArgs{argc, argv}, new CRenderHandler);
        QWebEngineProfile* profile = ProcessProfile();
        if (!profile) {
            std::fprintf(g_errors, "the runtime did not start\n");
            return 2;
        }
        if (options->httpCacheMax) {
            profile->setHttpCacheMaximumSize(static_cast<int>(*options->httpCacheMax));
        }
        for (const auto& [attribute, on] : options->attributes) {
            profile->settings()->setAttribute(attribute, on);
        }
        clock.createNs = clock.sinceStart.nsecsElapsed();
        CefWindowInfo windowInfo;
        windowInfo.bounds = QRect(0, 0, 800, 600);
        CefBrowserHost::CreateBrowser(
            windowInfo,
            new LoadEndClient(
                [&](CefRefPtr<CefBrowser> browser) {
                    view = qobject_cast<QWebEngineView*>(browser->GetHost()->GetWindowHandle());
                    onLoaded();
                },
                onFailed),
            url, CefBrowserSettings{}, nullptr, nullptr);
        finish = [&] {
            CefShutdown();
            application.exit(status);
        };
    } else {
        clock.engineNs = clock.createNs = clock.sinceStart.nsecsElapsed();
        view = new QWebEngineView;
        view->resize(800, 600);
        view->show();
        QObject::connect(view, &QWebEngineView::loadFinished, view,
                         [&](bool ok) { ok ? onLoaded() : onFailed(); });
        view->load(QUrl(url));
        finish = [&] {
            delete view;
            application.exit(status);
        };
    }
    return application.exec();
}
