/*
 * Exercises HandOverBuffer and HandOverBufferOf. HandOverBuffer is a one-slot text box: TryFill
 * fills it only while it is free, and Take empties it, giving empty text when nothing is waiting.
 * HandOverBufferOf picks the global buffer that a message's lParam names. The tests cover a
 * refused second fill, the length limit, the empty address, one sender and one receiver on two
 * threads, and the message-to-buffer pairs.
 */
#include "HandOverBuffer.h"
#include "launcher/messages/MessageTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HandOverBuffer, SecondAddressWhileTakenIsDroppedAndOtherBuffersStillDeliver) {
    HandOverBuffer navigation;
    HandOverBuffer externalLogin;
    EXPECT_TRUE(navigation.TryFill(u"app:loadgame|server-alice"));
    // Refused while the first text is untaken, and not kept for later: after the Take below, the
    // slot is empty.
    EXPECT_FALSE(navigation.TryFill(u"app:exitgame"));
    EXPECT_TRUE(externalLogin.TryFill(u"https://127.0.0.4:18401/oauth"));

    EXPECT_EQ(navigation.Take(), "app:loadgame|server-alice");
    EXPECT_TRUE(navigation.IsFree());
    EXPECT_EQ(navigation.Take(), "");
    EXPECT_EQ(externalLogin.Take(), "https://127.0.0.4:18401/oauth");

    EXPECT_TRUE(navigation.TryFill(u"app:delcache"));
    EXPECT_EQ(navigation.Take(), "app:delcache");
}

TEST(HandOverBuffer, TakesAddressesUpToItsCapacityWithTheTerminator) {
    HandOverBuffer buffer;
    // kCapacity - 1 characters leave exactly one place for the terminator; a character outside
    // Latin-1 checks that wide text comes back whole.
    const QString longest(HandOverBuffer::kCapacity - 1, u'界');
    EXPECT_TRUE(buffer.TryFill(longest));
    EXPECT_EQ(buffer.Take(), longest);

    EXPECT_FALSE(buffer.TryFill(QString(HandOverBuffer::kCapacity, u'x')));
    // A fill that is too long leaves nothing behind in the slot.
    EXPECT_TRUE(buffer.IsFree());
    // An empty address is handed over as nothing: the slot stays free for the next one.
    EXPECT_TRUE(buffer.TryFill(u""));
    EXPECT_TRUE(buffer.IsFree());
    EXPECT_EQ(buffer.Take(), "");
}

TEST(HandOverBuffer, TextCrossesThreadsWhole) {
    HandOverBuffer buffer;
    constexpr int kAddresses = 2000;
    std::thread sender([&buffer] {
        for (int i = 0; i < kAddresses;) {
            // The sender retries each number until the slot is free, so no address is skipped.
            // Lengths of 0 to 49 x's make a torn or mixed copy show up as a mismatch.
            if (buffer.TryFill(QStringLiteral("app:command-%1-%2").arg(i).arg(QString(i % 50, u'x')))) {
                ++i;
            }
        }
    });
    for (int received = 0; received < kAddresses;) {
        // Empty text means the slot was free. Only a non-empty take counts, and takes must arrive
        // in sending order.
        const QString text = buffer.Take();
        if (!text.isEmpty()) {
            ASSERT_EQ(text,
                      QStringLiteral("app:command-%1-%2").arg(received).arg(QString(received % 50, u'x')));
            ++received;
        }
    }
    sender.join();
}

TEST(HandOverBuffer, AMessageNamesOnlyTheBuffersThatCarryIt) {
    // A message's lParam is compared with a buffer's own address taken as a 64-bit number.
    const auto address = [](const HandOverBuffer& buffer) { return reinterpret_cast<quint64>(&buffer); };
    struct Case {
        quint32 message;
        quint64 lParam;
        HandOverBuffer* named;
    };
    const Case cases[] = {
        {UM_PAGE_COMMAND, address(g_navigationCommandBuffer), &g_navigationCommandBuffer},
        {UM_PAGE_COMMAND, address(g_popupCommandBuffer), &g_popupCommandBuffer},
        {UM_EXTERNAL_LOGIN, address(g_externalLoginBuffer), &g_externalLoginBuffer},
        // A buffer of the other kind, a number near one, or a message of no buffer at all.
        {UM_PAGE_COMMAND, address(g_externalLoginBuffer), nullptr},
        {UM_EXTERNAL_LOGIN, address(g_popupCommandBuffer), nullptr},
        {UM_PAGE_COMMAND, address(g_popupCommandBuffer) + 2, nullptr},
        {UM_PAGE_COMMAND, 0, nullptr},
        {UM_SET_MUTE, address(g_navigationCommandBuffer), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HandOverBufferOf(c.message, c.lParam), c.named) << c.message << ' ' << c.lParam;
    }
}

}  // namespace
