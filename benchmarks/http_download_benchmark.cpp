// One download through the launcher's request and body writer as HttpDownloadFile runs them (but
// without its cap, which is an image's), or with --updater through the updater's package download
// (its signed manifest first, at ADDRESS.manifest), timed from the call to its return:
//
//   http_download_benchmark ADDRESS FILE
//   http_download_benchmark --updater ADDRESS FILE PUBLIC_KEY_HEX VERSION
//   http_download_benchmark --sign BODY VERSION
//
// prints "program=launcher seconds=S first_write_seconds=W bytes=N" (program=updater with
// --updater); a failed download prints its outcome to stderr and exits 1. --sign writes
// BODY.manifest for a fresh key bringing VERSION and prints the key's public half.
// http_download_benchmark.sh runs it, a fresh process each time, against curl.
#include "HttpFetch.h"
#include "PackageDownload.h"
#include "Signing.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// When the first bytes reach the file. The server takes its time before the first byte of a
// large body, as long for curl as for the launcher; without this moment that wait would
// swamp the transfer being compared.
class FirstWrite {
public:
    explicit FirstWrite(const QString& path) : m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        const QFileInfo file(path);
        m_name = QFile::encodeName(file.fileName());
        // The folder is watched, since the download creates the file.
        if (m_fd >= 0) {
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(file.absolutePath()).constData(), IN_MODIFY);
        }
        if (m_watch >= 0) {
            m_watcher = std::thread([this] { watch(); });
        }
    }
    ~FirstWrite() {
        stop();
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FirstWrite(const FirstWrite&) = delete;
    FirstWrite& operator=(const FirstWrite&) = delete;

    std::optional<Clock::time_point> stop() {
        m_stopping = true;
        if (m_watcher.joinable()) {
            m_watcher.join();
        }
        return m_seen;
    }

private:
    void watch() {
        alignas(inotify_event) char events[4096];
        pollfd readable{m_fd, POLLIN, 0};
        while (!m_stopping) {
            // Short, so that a download that never writes does not hold the program.
            if (poll(&readable, 1, 10) <= 0) {
                continue;
            }
            const Clock::time_point now = Clock::now();
            const ssize_t size = read(m_fd, events, sizeof(events));
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && m_name == event->name) {
                    m_seen = now;
                    // A watched file costs every later write a little.
                    inotify_rm_watch(m_fd, m_watch);
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd;
    int m_watch = -1;
    QByteArray m_name;
    std::atomic<bool> m_stopping = false;
    std::optional<Clock::time_point> m_seen;
    std::thread m_watcher;
};

bool launcherDownload(const QString& address, const QString& path) {
    constexpr qint64 kReadChunkBytes = 512;
    const HttpOpenedBody opened = OpenHttpBody(address);
    if (!opened.body) {
        std::fprintf(stderr, "no body: %s, transfer error %d\n", HttpOutcomeName(opened.result.outcome),
                     opened.result.error);
        return false;
    }
    const std::optional<quint64> received = WriteHttpBody(*opened.body->request, path, kReadChunkBytes);
    return received && *received >= opened.body->length;
}

// A manifest for the body, signed with a key made for the run; the key's public half on stdout.
int Sign(const QString& body, qint32 version) {
    const SigningKeyPair keys = GenerateSigningKeyPair();
    const QByteArray manifest = SignedManifestOf(body, version, keys.privateKeyHex);
    QFile file(body + ".manifest");
    if (manifest.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(manifest) != manifest.size()) {
        std::fprintf(stderr, "cannot sign %s\n", qPrintable(body));
        return 1;
    }
    std::printf("%s\n", keys.publicKeyHex.constData());
    return 0;
}

bool UpdaterDownload(const QString& address, const QString& path, const QByteArray& publicKey,
                     qint32 version) {
    DownloadRequest request;
    request.address = address;
    request.zipPath = path;
    request.publicKeyHex = publicKey;
    request.announcedVersion = version;
    const std::atomic<bool> never = false;
    const DownloadFailure failure = DownloadPackage(request, never);
    if (failure != DownloadFailure::None) {
        std::fprintf(stderr, "download failed: %s\n", DownloadFailureName(failure));
    }
    return failure == DownloadFailure::None;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--sign") == 0) {
        return Sign(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    const bool updater = argc == 6 && std::strcmp(argv[1], "--updater") == 0;
    if (argc != 3 && !updater) {
        std::fprintf(stderr,
                     "usage: http_download_benchmark ADDRESS FILE\n"
                     "       http_download_benchmark --updater ADDRESS FILE PUBLIC_KEY_HEX VERSION\n"
                     "       http_download_benchmark --sign BODY VERSION\n");
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[updater ? 2 : 1]);
    const QString path = QString::fromLocal8Bit(argv[updater ? 3 : 2]);

    FirstWrite firstWrite(path);
    const Clock::time_point start = Clock::now();
    const bool done = updater
                          ? UpdaterDownload(address, path, QByteArray(argv[4]), QByteArray(argv[5]).toInt())
                          : launcherDownload(address, path);
    const Clock::time_point end = Clock::now();
    const std::optional<Clock::time_point> written = firstWrite.stop();

    if (!done) {
        std::fprintf(stderr, "download failed\n");
        return 1;
    }
    const auto seconds = [&](Clock::time_point at) {
        return std::chrono::duration<double>(at - start).count();
    };
    std::printf("program=%s seconds=%.6f first_write_seconds=%.6f bytes=%lld\n",
                updater ? "updater" : "launcher", seconds(end), written ? seconds(*written) : -1.0,
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
