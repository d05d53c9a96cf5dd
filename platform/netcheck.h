#pragma once

#include <QString>

#include <chrono>

// Whether the network is reachable: a TCP connection to the host and port of `address`
// (http → 80, https → 443 unless the address names a port) opens within `timeout`.
// Only the connection is made; nothing is sent.
bool checkNetworkConnection(const QString& address, std::chrono::milliseconds timeout);
