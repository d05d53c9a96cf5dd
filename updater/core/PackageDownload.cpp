#include "PackageDownload.h"

#include "HttpAddress.h"
#include "HttpFetch.h"
#include "PackageFile.h"
#include "PackageSignature.h"
#include "platform/folders.h"
#include "platform/private_folder.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownload, "vek.updater.download", QtWarningMsg)

namespace {

constexpr qint64 kChunkBytes = 1024;

// Writes the signature at `address` to `path` as far as there is one; its bytes are read whole
// into memory before its file is made. A signature is small, so an answer announcing more is
// not one and is never read.
void DownloadSignature(const QString& address, const QString& path, const std::atomic<bool>& cancel) {
    // A signature is a few bytes: what takes longer than an image, or announces more than a
    // signature holds, is not one.
    HttpOpenedBody opened =
        OpenHttpBody(address, &cancel, {kImageLimits.deadline, quint64(kPackageSignatureBytes)});
    if (!opened.body) {
        qCInfo(lcDownload, "no signature: %s", HttpOutcomeName(opened.result.outcome));
        return;
    }
    std::optional<HttpBody>& body = opened.body;
    if (body->length > quint64(kPackageSignatureBytes)) {
        qCInfo(lcDownload, "a signature of %llu bytes is none",
               static_cast<unsigned long long>(body->length));
        return;
    }
    QByteArray bytes(qsizetype(body->length), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const qint64 read = body->request->read(bytes.data() + filled, bytes.size() - filled);
        if (read <= 0) {
            qCInfo(lcDownload, "the signature broke off after %lld bytes", static_cast<long long>(filled));
            return;
        }
        filled += read;
    }
    QFile file;
    if (!CreatePackageFile(path, file)) {
        qCInfo(lcDownload) << "the signature cannot be written at" << path;
        return;
    }
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);
    }
}

}  // namespace

PackageLocation PreparePackagePath(const QString& tag, const QString& version) {
    const QString name = tag + QStringLiteral("_Upd_") + version + QStringLiteral(".zip");
    const QString documents = folders::documents();
    if (!documents.isEmpty()) {
        const QString updateFolder =
            documents + QStringLiteral("/VantorKestrel/") + tag + QStringLiteral("/Update");
        if (makePrivateFolder(updateFolder)) {
            return {updateFolder + u'/' + name, {}};
        }
        qCInfo(lcDownload) << "no private update folder at" << updateFolder;
    }
    const QString temporary = makePrivateTemporaryFolder(folders::temp(), tag + QStringLiteral("_Upd_"));
    if (temporary.isEmpty()) {
        qCInfo(lcDownload) << "no private folder for the package below" << folders::temp();
        return {};
    }
    return {temporary + u'/' + name, temporary};
}

int DownloadPosition(quint64 received, quint64 length) {
    if (length == 0) {
        return 0;
    }
    return static_cast<int>(length >= 100 ? received / (length / 100) : received * 100 / length);
}

bool DownloadPackage(const QString& address, const QString& zipPath, const std::function<void(int)>& position,
                     const std::atomic<bool>& cancel) {
    if (zipPath.isEmpty() || !IsOnAllowedDomain(address)) {
        qCInfo(lcDownload) << "no package path, or not on the publisher's domains:" << address;
        return false;
    }
    const QString signaturePath = zipPath + QStringLiteral(".sig");
    // The signature vouches for the bytes about to arrive. One that is missing or wrong fails the
    // install, as a broken package does, so a stale one must not stand in for it.
    QFile::remove(signaturePath);
    HttpOpenedBody opened = OpenHttpBody(address, &cancel);
    if (!opened.body) {
        qCInfo(lcDownload, "no package: %s", HttpOutcomeName(opened.result.outcome));
        return false;
    }
    std::optional<HttpBody>& body = opened.body;
    // The install would refuse it after the whole download.
    if (body->length > quint64(kLargestPackageBytes)) {
        qCInfo(lcDownload, "a package of %llu bytes is too large",
               static_cast<unsigned long long>(body->length));
        return false;
    }
    QFile file;
    if (!CreatePackageFile(zipPath, file)) {
        qCInfo(lcDownload) << "the package cannot be written at" << zipPath;
        return false;
    }
    int shown = -1;
    const std::optional<quint64> received =
        WriteHttpBody(*body->request, file, kChunkBytes, [&](quint64 total) {
            // Only a change moves the bar: a large package would otherwise repaint it per chunk.
            if (const int now = DownloadPosition(total, body->length); now != shown && position) {
                shown = now;
                position(now);
            }
        });
    file.close();
    if (!received || *received < body->length || file.error() != QFileDevice::NoError) {
        qCInfo(lcDownload, "package not written whole: %llu of %llu bytes",
               static_cast<unsigned long long>(received.value_or(0)),
               static_cast<unsigned long long>(body->length));
        QFile::remove(zipPath);
        return false;
    }
    body.reset();
    qCInfo(lcDownload, "package whole: %llu bytes; fetching its signature",
           static_cast<unsigned long long>(*received));
    if (!cancel.load()) {
        DownloadSignature(address + QStringLiteral(".sig"), signaturePath, cancel);
    }
    if (cancel.load()) {
        QFile::remove(zipPath);
        QFile::remove(signaturePath);
        return false;
    }
    return true;
}
