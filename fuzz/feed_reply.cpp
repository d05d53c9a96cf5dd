// A feed reply as the publisher's service may send it, decoded as its text arrives.
#include "FeedReply.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FeedReply reply = ParseFeedReply(text);
    // A refused reply must leave every field empty or zero; any parsed value surviving refusal
    // aborts the run.
    if (!reply.accepted) {
        FuzzCheck(reply.text.isEmpty() && reply.address.isEmpty() && reply.imageAddress.isEmpty() &&
                      reply.updateFlag == 0 && reply.showFlag == 0,
                  "a refused reply that sets something");
    }
    // The limits hold for accepted and refused replies alike, so they are checked outside the
    // branch.
    FuzzCheck(reply.text.size() <= kMaxFeedTextChars, "a link text over its limit");
    FuzzCheck(reply.address.size() <= kMaxFeedAddressChars, "an address over its limit");
    return 0;
}
