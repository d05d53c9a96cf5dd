#pragma once

#include "Behaviours.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// Answers no HTTP library would send: they leave through the connection itself, past the
// library's framing. A route handler asks for one on its worker thread; the connection's stream
// carries it out in place of the library's answer and ends the connection.
// The modes answered this way (Behaviours.h): no-length, endless, huge, past-32-bits,
// stall-in-body, reset and garbage.
bool IsRawMode(Mode mode);

struct RawAnswer {
    Mode mode;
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
