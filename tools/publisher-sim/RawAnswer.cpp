/*
 * Carries answers over the connection directly, past the HTTP library's framing. A route handler
 * leaves a RawAnswer in a per-thread slot with askForRawAnswer, and takeRawAnswer empties that
 * slot. deliverRaw then writes the mode's bytes through the RawConnection callbacks. It writes a
 * head and a body, streams repeated bytes up to a declared or unbounded length, sends half a body
 * and waits, sends a fixed block of junk, or writes nothing and asks for a reset.
 */
#include "RawAnswer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

constexpr std::uint64_t kHugeLength = (std::uint64_t(1) << 30) + 1;
constexpr std::uint64_t kPastThirtyTwoBitsLength = (std::uint64_t(1) << 32) + 16;
constexpr std::size_t kGarbageBytes = 4096;
// Repeated bodies go out in pieces of about this size.
constexpr std::size_t kRepeatPiece = 64 * 1024;
// How often a silent answer looks whether the server is stopping.
constexpr int kWaitSliceMs = 50;

// Per thread, so a handler and the write on the same worker share one slot; a second ask replaces
// the first.
thread_local std::optional<RawAnswer> tl_pending;

// The status is always 200 and the connection always closes. Without a length there is no
// Content-Length line, so the body ends only when the connection does.
std::string head(const RawAnswer& answer, std::optional<std::uint64_t> length) {
    std::string text = "HTTP/1.1 200 OK\r\nContent-Type: " + answer.contentType + "\r\n";
    if (length) {
        text += "Content-Length: " + std::to_string(*length) + "\r\n";
    }
    return text + "Connection: close\r\n\r\n";
}

// The same bytes every time, so a failure can be replayed: no status line, every byte value,
// line ends and NULs among them.
std::string garbage() {
    std::string bytes(kGarbageBytes, '\0');
    std::uint32_t state = 0x9E3779B9u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    // The first byte is set after the loop, so the block starts the same whatever the generator
    // yields.
    bytes[0] = '\x7F';
    return bytes;
}

// The body again and again (a filler when it is empty) until `limit` bytes went out or the
// client stops taking them.
void sendRepeated(const std::string& body, std::uint64_t limit, const RawConnection& connection) {
    const std::string unit = body.empty() ? std::string(1024, 'x') : body;
    std::string piece;
    // The unit is repeated until the piece holds at least kRepeatPiece bytes: a 1000-byte body
    // gives 66 copies, 66000 bytes.
    while (piece.size() < kRepeatPiece) {
        piece += unit;
    }
    for (std::uint64_t sent = 0; sent < limit;) {
        // The last send is cut to what is left, so exactly `limit` bytes go out when the client
        // takes them all.
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), limit - sent));
        if (connection.stopping() || !connection.send(piece.data(), count)) {
            return;
        }
        sent += count;
    }
}

void waitForTheClientToLeave(const RawConnection& connection) {
    // Polling in kWaitSliceMs slices notices a stopping server within one slice.
    while (!connection.stopping() && !connection.clientLeft(kWaitSliceMs)) {
    }
}

}  // namespace

bool IsRawMode(Mode mode) {
    switch (mode) {
        case Mode::NoLength:
        case Mode::Endless:
        case Mode::Huge:
        case Mode::PastThirtyTwoBits:
        case Mode::StallInBody:
        case Mode::Reset:
        case Mode::Garbage:
            return true;
        default:
            return false;
    }
}

void askForRawAnswer(RawAnswer answer) {
    tl_pending = std::move(answer);
}

std::optional<RawAnswer> takeRawAnswer() {
    return std::exchange(tl_pending, std::nullopt);
}

bool deliverRaw(const RawAnswer& answer, const RawConnection& connection) {
    switch (answer.mode) {
        case Mode::NoLength: {
            const std::string bytes = head(answer, std::nullopt) + answer.body;
            connection.send(bytes.data(), bytes.size());
            return false;
        }
        case Mode::Endless:
        case Mode::Huge:
        case Mode::PastThirtyTwoBits: {
            // Endless declares no length and sends with no limit but the client or the stop. Huge
            // declares 1073741825 bytes.
            const std::optional<std::uint64_t> length = answer.mode == Mode::Huge ? std::optional(kHugeLength)
                                                        : answer.mode == Mode::PastThirtyTwoBits
                                                            ? std::optional(kPastThirtyTwoBitsLength)
                                                            : std::nullopt;
            const std::string bytes = head(answer, length);
            if (connection.send(bytes.data(), bytes.size())) {
                sendRepeated(answer.body, length.value_or(UINT64_MAX), connection);
            }
            return false;
        }
        case Mode::StallInBody: {
            // The full length is declared but only the first half is sent: a 9-byte body declares
            // 9 and sends 4.
            const std::string bytes =
                head(answer, answer.body.size()) + answer.body.substr(0, answer.body.size() / 2);
            if (connection.send(bytes.data(), bytes.size())) {
                waitForTheClientToLeave(connection);
            }
            return false;
        }
        case Mode::Reset:
            // Nothing is written; the caller turns true into a TCP reset.
            return true;
        case Mode::Garbage: {
            const std::string bytes = garbage();
            connection.send(bytes.data(), bytes.size());
            return false;
        }
        default:
            return false;
    }
}
