#include "PackageDownload.h"

#include "HttpAddress.h"
#include "HttpFetch.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcDownload, "vek.updater.download", QtWarningMsg)

namespace {

constexpr qint64 kChunkBytes = 1024;
constexpr std::size_t kFileBufferBytes = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

QString PreparePackagePath(const QString& tag, const QString& version) {
    QString gameFolder = folders::documents() + QStringLiteral("/VantorKestrel/") + tag + '/';
    // Only the last folder is made: without its parent the package goes below the current folder.
    if (!QFileInfo(gameFolder).isDir() && !QDir().mkdir(gameFolder)) {
        gameFolder.clear();
    }
    const QString updateFolder = gameFolder + QStringLiteral("Update/");
    QDir().mkpath(updateFolder);
    return updateFolder + tag + QStringLiteral("_Upd_") + version + QStringLiteral(".zip");
}

int DownloadPosition(quint64 received, quint64 length) {
    if (length == 0) {
        return 0;
    }
    return static_cast<int>(length >= 100 ? received / (length / 100) : received * 100 / length);
}

bool DownloadPackage(const QString& address, const QString& zipPath, const std::function<void(int)>& position,
                     const std::atomic<bool>& cancel) {
    if (!IsOnAllowedDomain(address)) {
        qCInfo(lcDownload) << "not on the publisher's domains:" << address;
        return false;
    }
    std::optional<HttpBody> body = OpenHttpBody(address, &cancel);
    if (!body) {
        qCInfo(lcDownload, "no package: outcome %d", static_cast<int>(HttpLastOutcome()));
        return false;
    }
    // Declared first so it outlives the stream that writes through it.
    const auto fileBuffer = std::make_unique<char[]>(kFileBufferBytes);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(zipPath).constData(), "wb"));
    if (!file) {
        return false;
    }
    // Each chunk is written at once; the buffer only saves system calls.
    std::setvbuf(file.get(), fileBuffer.get(), _IOFBF, kFileBufferBytes);
    char chunk[kChunkBytes];
    quint64 received = 0;
    int shown = -1;
    for (;;) {
        const qint64 read = body->request->read(chunk, kChunkBytes);
        if (read <= 0 || std::fwrite(chunk, 1, std::size_t(read), file.get()) != std::size_t(read)) {
            break;
        }
        received += static_cast<quint64>(read);
        // Only a change moves the bar: a large package would otherwise repaint it per chunk.
        if (const int now = DownloadPosition(received, body->length); now != shown && position) {
            shown = now;
            position(now);
        }
    }
    const bool written = std::fclose(file.release()) == 0;
    if (received < body->length || !written) {
        qCInfo(lcDownload, "package cut short: %llu of %llu bytes", static_cast<unsigned long long>(received),
               static_cast<unsigned long long>(body->length));
        return false;
    }
    // The signature vouches for these bytes. One that is missing or wrong fails the install,
    // as a broken package does, so a stale one must not stand in for it.
    const QString signaturePath = zipPath + QStringLiteral(".sig");
    QFile::remove(signaturePath);
    if (!cancel.load()) {
        HttpDownloadFile(address + QStringLiteral(".sig"), signaturePath);
    }
    return !cancel.load();
}
