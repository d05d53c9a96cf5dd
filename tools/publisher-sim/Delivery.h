#pragma once

#include "Behaviours.h"

#include <httplib.h>

#include <optional>
#include <stop_token>
#include <string>

// What an answer carries.
struct Payload {
    std::string bytes;
    std::string contentType;
    // A file's modification time as an HTTP-date; none for bytes made by a rule or in code.
    std::optional<std::string> lastModified;
};

// Puts an answer on the wire the way the rule's mode asks: whole, chunked, cut short after half
// of the file or at the rule's byte, or slowly in pieces. A stop request ends a slow answer early
// so the simulator can shut down. Every answer carries its validators and, unless the mode
// ignores ranges, a range request gets the range as from any server, If-Range honoured.
void deliver(const httplib::Request& request, httplib::Response& response, Payload payload, const Rule& rule,
             std::stop_token stop);
