#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <atomic>

// A one-slot buffer that hands an address from the browser's handlers to the window hosting
// them: the sender fills it only while it is free and posts the buffer's address; the
// receiver copies the text out, which frees it. An address arriving while the slot is taken
// is dropped, never queued, so a page cannot flood its window.
class HandOverBuffer {
public:
    static constexpr qsizetype kCapacity = 8192;  // characters, the terminating zero included

    // False, dropping the address, when the slot is taken or the address (with its
    // terminator) does not fit.
    bool TryFill(QStringView address);
    // The text, freeing the slot; empty when it was free.
    QString Take();
    bool IsFree() const { return !m_occupied.load(std::memory_order_acquire); }

private:
    std::array<char16_t, kCapacity> m_text{};
    // Set after the text is written and cleared after it is read, so the two threads never
    // touch the text at the same time.
    std::atomic<bool> m_occupied{false};
};

// One per kind of hand-over, for the whole process.
extern HandOverBuffer g_navigationCommandBuffer;
extern HandOverBuffer g_popupCommandBuffer;
extern HandOverBuffer g_externalLoginBuffer;

// The buffer a hand-over message names in its lParam: one of the process's own buffers that
// carries that message (a page command or an external login), else null. A value that is none
// of them is never taken for an address.
HandOverBuffer* HandOverBufferOf(quint32 message, quint64 lParam);
