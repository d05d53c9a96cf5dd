#include "Feeds.h"

#include "FeedReply.h"
#include "HttpFetch.h"
#include "Paths.h"
#include "endpoints.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/private_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFeeds, "vek.feeds", QtWarningMsg)

namespace {

constexpr int kReplyBufferChars = 4096;
constexpr qsizetype kMaxImagePathChars = 1023;

// The player's own cache rather than the shared temporary folder, where anyone could plant a
// file or a link under an image's name before the launcher gets there. Empty when it cannot be
// had.
QString imageCacheFolder() {
    const QString cache = folders::cache();
    if (cache.isEmpty()) {
        return {};
    }
    const QString folder = cache + QStringLiteral("/Vantor/FeedImages/");
    return makePrivateFolder(folder) ? folder : QString();
}

// The image's file in the cache folder, named after the last part of its address; empty when
// that name could not be a file of the folder's own.
QString cachedImagePath(const QByteArray& imageAddress) {
    const QString name = codepage::fromAnsi(imageAddress.mid(imageAddress.lastIndexOf('/') + 1));
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0))) {
        return {};
    }
    const QString folder = imageCacheFolder();
    const QString path = JoinText(folder, name);
    return folder.isEmpty() || path.size() > kMaxImagePathChars ? QString() : path;
}

// The local copy of the link's image; an image once stored is never fetched again.
QString storedImage(const QByteArray& imageAddress) {
    const QString path = cachedImagePath(imageAddress);
    if (path.isEmpty()) {
        return {};
    }
    // Only a plain file counts as stored: the window would show whatever a link pointed at.
    if (const QFileInfo stored(path); stored.isFile() && !stored.isSymLink()) {
        return path;
    }
    // The address's bytes, one character each.
    if (HttpDownloadFile(QString::fromLatin1(imageAddress), path)) {
        return path;
    }
    // A cut-off image would otherwise stand in the cache for good.
    QFile::remove(path);
    return {};
}

FeedReply fetchFeed(const QString& address) {
    QString replyText;
    if (!HttpGetText(address, replyText, kReplyBufferChars)) {
        qCInfo(lcFeeds) << "no reply from" << address;
    }
    FeedReply reply = ParseFeedReply(replyText);
    qCInfo(lcFeeds) << address << (reply.accepted ? "accepted" : "not accepted") << "show" << reply.showFlag
                    << "update" << reply.updateFlag;
    return reply;
}

QString imageOf(const FeedReply& reply) {
    return reply.imageAddress.isEmpty() ? QString() : storedImage(reply.imageAddress);
}

}  // namespace

void FetchButtonFeed(FeedResults& results) {
    const FeedReply reply = fetchFeed(endpoints::buttonFeed());
    if (!reply.accepted) {
        return;
    }
    results.buttonText = reply.text;
    results.buttonAddress = reply.address;
    results.buttonImagePath = imageOf(reply);
    results.showButton = reply.showFlag;
    results.updateFlag = reply.updateFlag;
}

void FetchTipsFeed(FeedResults& results) {
    const FeedReply reply = fetchFeed(endpoints::tipsFeed());
    if (!reply.accepted) {
        return;
    }
    results.tipsText = reply.text;
    results.tipsAddress = reply.address;
    results.tipsImagePath = imageOf(reply);
    results.showTips = reply.showFlag;
}
