#include "PackageDownload.h"

#include "HttpAddress.h"
#include "HttpFetch.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownload, "vek.updater.download", QtWarningMsg)

namespace {

constexpr qint64 kChunkBytes = 1024;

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
    int shown = -1;
    const std::optional<quint64> received =
        WriteHttpBody(*body->request, zipPath, kChunkBytes, [&](quint64 total) {
            // Only a change moves the bar: a large package would otherwise repaint it per chunk.
            if (const int now = DownloadPosition(total, body->length); now != shown && position) {
                shown = now;
                position(now);
            }
        });
    if (!received || *received < body->length) {
        qCInfo(lcDownload, "package not written whole: %llu of %llu bytes",
               static_cast<unsigned long long>(received.value_or(0)),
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
