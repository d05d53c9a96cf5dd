#pragma once

#include "Validators.h"

#include <httplib.h>

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of a representation an answer carries.
struct Part {
    int status;         // 200 the whole, 206 a range of it, 416 nothing
    std::size_t first;  // the first byte's offset
    std::size_t end;    // one past the last byte's
};

// How a server that takes byte ranges answers a request for a representation of `length`
// bytes, given the ranges the library read from its Range header and its If-Range value. An
// If-Range naming other validators than `current` gets the whole, as does a request for
// several ranges, which a server may answer so; a range starting at or past the end gets 416.
Part choosePart(const httplib::Ranges& ranges, std::string_view ifRange, const Validators& current,
                std::size_t length);

// The Content-Range value for a 206 or 416 part: "bytes 4-15/16" or "bytes */16".
std::string contentRange(const Part& part, std::size_t length);
