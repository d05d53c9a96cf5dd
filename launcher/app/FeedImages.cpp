#include "FeedImages.h"

#include "HttpAddress.h"
#include "HttpFetch.h"
#include "Paths.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/private_folder.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <optional>

Q_LOGGING_CATEGORY(lcFeedImages, "vek.feeds.images", QtWarningMsg)

namespace {

constexpr qsizetype kMaxImagePathChars = 1023;
constexpr qint64 kReadChunkBytes = 512;
constexpr int kStatusOk = 200;

// The player's own cache rather than the shared temporary folder, where anyone could plant a
// file or a link under an image's name before the launcher gets there. Empty when it cannot be
// had.
QString privateImageFolder() {
    const QString folder = FeedImageFolder();
    return !folder.isEmpty() && makePrivateFolder(folder) ? folder + u'/' : QString();
}

// The image's file in the cache folder, named after the last part of its address; empty when
// that name could not be a file of the folder's own.
QString cachedImagePath(const QByteArray& imageAddress) {
    const QString name = codepage::fromAnsi(imageAddress.mid(imageAddress.lastIndexOf('/') + 1));
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) {
        return {};
    }
    const QString folder = privateImageFolder();
    const QString path = JoinText(folder, name);
    return folder.isEmpty() || path.size() > kMaxImagePathChars ? QString() : path;
}

// Fetched under a name of its own beside the image's and moved into place only once accepted,
// so what a refused or cut-off answer brought never stands in the cache, and two launchers
// starting at once never write into each other's copy.
bool fetchImage(const QString& address, const QString& path, const DecodesAsImage& decodes) {
    if (!IsOnAllowedDomain(address)) {
        return false;
    }
    HttpOpenedBody opened = OpenHttpBody(address, nullptr, kImageLimits);
    if (!opened.body) {
        qCInfo(lcFeedImages) << address << HttpOutcomeName(opened.result.outcome);
        return false;
    }
    HttpRequest& request = *opened.body->request;
    // A redirect is not followed, and its empty body, like a server's error page, is no image of
    // the feed's, whatever its bytes would make.
    if (request.status() != kStatusOk) {
        qCInfo(lcFeedImages) << address << "status" << request.status();
        return false;
    }
    QTemporaryFile partial(path + QStringLiteral(".XXXXXX"));
    if (!partial.open()) {
        return false;
    }
    const std::optional<quint64> received = WriteHttpBody(request, partial, kReadChunkBytes);
    if (!received || *received < opened.body->length || !decodes(partial.fileName())) {
        qCInfo(lcFeedImages) << address << "refused:" << received.value_or(0) << "of" << opened.body->length
                             << "bytes";
        return false;
    }
    if (!partial.rename(path)) {
        return false;
    }
    // The file now bears the image's name and must outlive the object that made it.
    partial.setAutoRemove(false);
    return true;
}

}  // namespace

QString FeedImageFolder() {
    const QString cache = folders::cache();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Vantor/FeedImages");
}

QString StoredFeedImage(const QByteArray& imageAddress, const DecodesAsImage& decodes) {
    const QString path = cachedImagePath(imageAddress);
    if (path.isEmpty()) {
        return {};
    }
    // Only a plain file counts as stored: the window would show whatever a link pointed at.
    if (const QFileInfo stored(path); stored.isFile() && !stored.isSymLink()) {
        return path;
    }
    // The address's bytes, one character each.
    return fetchImage(QString::fromLatin1(imageAddress), path, decodes) ? path : QString();
}
