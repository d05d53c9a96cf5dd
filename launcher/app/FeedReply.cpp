#include "FeedReply.h"

#include "LeadingNumber.h"
#include "platform/codepage.h"

#include <QLoggingCategory>

#include <json/json.h>

#include <memory>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcFeedReply, "vek.feeds.reply", QtWarningMsg)

namespace {

// A feed is an object holding a "data" object of plain values; a little room is left for
// whatever else the publisher adds, but no parse may go deep enough to cost the stack.
constexpr unsigned kMaxFeedDepth = 10;

QByteArray utf8Of(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A string of the reply as the players' OEM code page has it (the ANSI one on their systems):
// characters the code page lacks come out as "?".
QByteArray toOem(const std::string& utf8) {
    return codepage::toAnsi(QString::fromUtf8(utf8Of(utf8)));
}

QString throughOem(const std::string& utf8) {
    return codepage::fromAnsi(toOem(utf8));
}

// An integer, or a string whose leading digits make one; anything else leaves the flag off.
int readFlag(const Json::Value& value) {
    if (value.isString()) {
        return LeadingInt(throughOem(value.asString()));
    }
    return value.isInt() ? value.asInt() : 0;
}

std::optional<Json::Value> parseReply(const QByteArray& utf8) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["stackLimit"] = kMaxFeedDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(utf8.constData(), utf8.constData() + utf8.size(), &root, nullptr)) {
            return std::nullopt;
        }
    } catch (const Json::Exception& error) {
        // The reader throws rather than fails on nesting past its limit.
        qCInfo(lcFeedReply) << "reply refused:" << error.what();
        return std::nullopt;
    }
    return root;
}

}  // namespace

FeedReply ParseFeedReply(const QString& replyText) {
    FeedReply reply;
    const std::optional<Json::Value> parsed = parseReply(replyText.toUtf8());
    if (!parsed || !parsed->isObject()) {
        return reply;
    }
    const Json::Value& root = *parsed;
    const Json::Value& status = root["status"];
    if (!status.isInt() || status.asInt() != 1) {
        return reply;
    }
    reply.accepted = true;
    // A "data" that is no object provides nothing, rather than being indexed as one.
    const Json::Value& data = root["data"];
    if (!data.isObject()) {
        return reply;
    }
    if (const Json::Value& text = data["btn"]; text.isString()) {
        reply.text = throughOem(text.asString()).left(kMaxFeedTextChars);
    }
    if (const Json::Value& address = data["url"]; address.isString()) {
        // A cut address would open some other page: one that does not fit is dropped.
        if (QString wide = throughOem(address.asString()); wide.size() <= kMaxFeedAddressChars) {
            reply.address = std::move(wide);
        }
    }
    if (const Json::Value& image = data["ico"]; image.isString()) {
        reply.imageAddress = toOem(image.asString());
    }
    reply.updateFlag = readFlag(data["update"]);
    reply.showFlag = readFlag(data["show"]);
    return reply;
}
