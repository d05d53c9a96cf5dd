#pragma once

#include "Roles.h"

#include <array>
#include <filesystem>
#include <string>

struct ListenAddress {
    std::string host;
    int port = 0;
};

struct Options {
    std::filesystem::path contentDir;
    std::string logFile;
    std::string behavioursFile;
    // In the order of kRoles.
    std::array<ListenAddress, kRoles.size()> listen;
    // The client role once more, on the client's address at this port; 0 for none. Every
    // listener answers both HTTP and HTTPS, so this only adds a second port.
    int httpsPort = 0;
    // Where to write the authority's certificate (PEM) that a browser must trust; empty for nowhere.
    std::string certificateOut;
};

// Reads the command line over the build's defaults. Throws std::invalid_argument with a
// one-line reason for anything the simulator must refuse, above all a listen address off
// loopback: it plays the publisher for tests and must never be reachable from the network.
Options parseOptions(int argc, char** argv);
