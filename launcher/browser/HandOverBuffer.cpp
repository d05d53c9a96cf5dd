/*
 * Holds three fixed buffers that carry an address from the browser's callbacks to a window.
 * TryFill copies the address in and marks the buffer taken, the receiver calls Take to read it and
 * free the buffer, and HandOverBufferOf maps a message and its lParam back to the buffer.
 */
#include "HandOverBuffer.h"

#include "launcher/messages/MessageTable.h"

#include <algorithm>

HandOverBuffer g_navigationCommandBuffer;
HandOverBuffer g_popupCommandBuffer;
HandOverBuffer g_externalLoginBuffer;

bool HandOverBuffer::TryFill(QStringView address) {
    // The address must leave room for its terminating zero, so one of kCapacity units or more is
    // refused.
    if (address.size() >= kCapacity || m_occupied.load(std::memory_order_acquire)) {
        return false;
    }
    std::copy(address.utf16(), address.utf16() + address.size(), m_text.begin());
    m_text[address.size()] = 0;
    // An empty address leaves the first character 0: the slot stays free.
    m_occupied.store(!address.isEmpty(), std::memory_order_release);
    return true;
}

QString HandOverBuffer::Take() {
    if (!m_occupied.load(std::memory_order_acquire)) {
        return {};
    }
    QString text = QString::fromUtf16(m_text.data());
    m_text[0] = 0;
    m_occupied.store(false, std::memory_order_release);
    return text;
}

HandOverBuffer* HandOverBufferOf(quint32 message, quint64 lParam) {
    const auto names = [lParam](const HandOverBuffer& buffer) {
        return lParam == reinterpret_cast<quint64>(&buffer);
    };
    if (message == UM_PAGE_COMMAND && names(g_navigationCommandBuffer)) {
        return &g_navigationCommandBuffer;
    }
    if (message == UM_PAGE_COMMAND && names(g_popupCommandBuffer)) {
        return &g_popupCommandBuffer;
    }
    if (message == UM_EXTERNAL_LOGIN && names(g_externalLoginBuffer)) {
        return &g_externalLoginBuffer;
    }
    return nullptr;
}
