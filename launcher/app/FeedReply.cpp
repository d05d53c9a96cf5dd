#include "FeedReply.h"

#include "LeadingNumber.h"
#include "platform/codepage.h"

#include <json/json.h>

#include <memory>
#include <utility>

namespace {

// The OEM code page is the ANSI one on the players' systems.
QString fromOem(const std::string& bytes) {
    return codepage::fromAnsi(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// An integer, or a string whose leading digits make one; anything else leaves the flag off.
int readFlag(const Json::Value& value) {
    if (value.isString()) {
        return LeadingInt(fromOem(value.asString()));
    }
    return value.isInt() ? value.asInt() : 0;
}

}  // namespace

FeedReply ParseFeedReply(const QString& replyText) {
    FeedReply reply;
    const QByteArray oem = codepage::toAnsi(replyText);
    if (oem.isEmpty()) {
        return reply;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(oem.constData(), oem.constData() + oem.size(), &root, nullptr) || !root.isObject()) {
        return reply;
    }
    const Json::Value& status = std::as_const(root)["status"];
    if (!status.isInt() || status.asInt() != 1) {
        return reply;
    }
    reply.accepted = true;
    // A "data" that is no object provides nothing, rather than being indexed as one.
    const Json::Value& data = std::as_const(root)["data"];
    if (!data.isObject()) {
        return reply;
    }
    if (const Json::Value& text = data["btn"]; text.isString()) {
        reply.text = fromOem(text.asString()).left(kMaxFeedTextChars);
    }
    if (const Json::Value& address = data["url"]; address.isString()) {
        // A cut address would open some other page: one that does not fit is dropped.
        if (QString wide = fromOem(address.asString()); wide.size() <= kMaxFeedAddressChars) {
            reply.address = std::move(wide);
        }
    }
    if (const Json::Value& image = data["ico"]; image.isString()) {
        const std::string bytes = image.asString();
        reply.imageAddress = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    reply.updateFlag = readFlag(data["update"]);
    reply.showFlag = readFlag(data["show"]);
    return reply;
}
