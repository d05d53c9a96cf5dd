/*
 * Fetches the button and tips feeds, parses each reply and copies an accepted reply's fields into
 * the matching part of FeedResults. When a fetch fails, HttpGetText leaves the text cleared.
 * ParseFeedReply then rejects that text, so the results stay untouched.
 */
#include "Feeds.h"

#include "FeedReply.h"
#include "HttpFetch.h"
#include "endpoints.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFeeds, "vek.feeds", QtWarningMsg)

namespace {

constexpr int kReplyBufferChars = 4096;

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

QString imageOf(const FeedReply& reply, const DecodesAsImage& decodes) {
    // With no image address nothing is fetched, and the path stays empty.
    return reply.imageAddress.isEmpty() ? QString() : StoredFeedImage(reply.imageAddress, decodes);
}

}  // namespace

void FetchButtonFeed(FeedResults& results, const DecodesAsImage& decodes) {
    const FeedReply reply = fetchFeed(endpoints::buttonFeed());
    if (!reply.accepted) {
        return;
    }
    results.buttonText = reply.text;
    results.buttonAddress = reply.address;
    results.buttonImagePath = imageOf(reply, decodes);
    results.showButton = reply.showFlag;
    // Only the button feed sets updateFlag. The tips feed leaves it as it was.
    results.updateFlag = reply.updateFlag;
}

void FetchTipsFeed(FeedResults& results, const DecodesAsImage& decodes) {
    const FeedReply reply = fetchFeed(endpoints::tipsFeed());
    if (!reply.accepted) {
        return;
    }
    results.tipsText = reply.text;
    results.tipsAddress = reply.address;
    results.tipsImagePath = imageOf(reply, decodes);
    results.showTips = reply.showFlag;
}
