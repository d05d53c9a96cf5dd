#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Answers no HTTP library would send: they leave through the connection itself, past the
// library's framing. A route handler asks for one on its worker thread; the connection's stream
// carries it out in place of the library's answer and ends the connection.
enum class RawKind {
    NoLength,           // 200 with no Content-Length, the body, then the connection closes
    Endless,            // 200 with no Content-Length and a body that never ends
    Huge,               // 200 announcing 1 GiB + 1, the body repeated for as long as it is read
    PastThirtyTwoBits,  // the same announcing 2^32 + 16, which is 16 when cut to 32 bits
    StallInBody,        // 200 with the right length, half the body, then silence
    Reset,              // the request read, then a TCP reset
    Garbage,            // bytes that are no HTTP at all, then the connection closes
};

struct RawAnswer {
    RawKind kind;
    std::string body;
    std::string contentType;
};

// For the answer being made on this thread.
void askForRawAnswer(RawAnswer answer);
// The answer asked for on this thread, once.
std::optional<RawAnswer> takeRawAnswer();

// What a raw answer needs of its connection.
struct RawConnection {
    // Sends all of the bytes; false once the client is gone or stopped reading.
    std::function<bool(const char* data, std::size_t size)> send;
    // Waits up to `waitMs`; true once the client closed its side of the connection.
    std::function<bool(int waitMs)> clientLeft;
    std::function<bool()> stopping;
};

// Carries `answer` out. True when the connection must end with a reset rather than a close.
bool deliverRaw(const RawAnswer& answer, const RawConnection& connection);
