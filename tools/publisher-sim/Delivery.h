#pragma once

#include "Behaviours.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

// Puts a 200 answer on the wire the way the mode asks: whole, chunked, cut short after half
// of the announced length, or slowly in pieces. A stop request ends a slow answer early so
// the simulator can shut down. A range request gets 206 with the range, as from any server.
void deliver(const httplib::Request& request, httplib::Response& response, std::string bytes,
             const std::string& contentType, Mode mode, std::chrono::milliseconds delay,
             std::stop_token stop);
