/*
 * Turns the command line into Options, with flags and values alternating. Each role's listening
 * address is parsed as an IPv4 loopback address with an optional port. No two roles may share a
 * host and port, and the HTTPS port may not collide with the first role's host and port. Defaults
 * come from the build settings, and any problem throws invalid_argument naming the flag.
 */
#include "Options.h"

#include "BuildSettings.h"

#include <arpa/inet.h>

#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// The whole text must be a number from 1 to 65535: "8080" passes, while "80x", "0" and "" do not.
int parsePort(const std::string& where, std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        throw std::invalid_argument(where + ": not a port number");
    }
    return port;
}

ListenAddress parseListenAddress(std::string_view flag, std::string_view text) {
    const std::string where = std::string(flag) + " " + std::string(text);
    ListenAddress address{std::string(text), 80};
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        address.port = parsePort(where, text.substr(colon + 1));
    }
    in_addr ip{};
    if (inet_pton(AF_INET, address.host.c_str(), &ip) != 1 || (ntohl(ip.s_addr) >> 24) != 127) {
        throw std::invalid_argument(where + ": the simulator listens only on 127.0.0.0/8");
    }
    // One spelling per address, so the check for roles sharing one sees through variants.
    std::array<char, INET_ADDRSTRLEN> canonical{};
    address.host = inet_ntop(AF_INET, &ip, canonical.data(), canonical.size());
    return address;
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    Options options;
    std::string contentDir = VEK_SIM_BUNDLED_CONTENT;
    std::array<std::string, kRoles.size()> given = {build_settings::clientHost, build_settings::communityHost,
                                                    build_settings::portalHost,
                                                    build_settings::externalLoginHost};
    std::string httpsPort;
    std::map<std::string, std::string*, std::less<>> targets = {
        {"--content", &contentDir},
        {"--log", &options.logFile},
        {"--behaviours", &options.behavioursFile},
        {"--https-port", &httpsPort},
        {"--certificate-out", &options.certificateOut}};
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        targets.emplace("--" + std::string(kRoles[r]), &given[r]);
    }

    // Steps two at a time over flag and value; a flag given twice keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const auto target = targets.find(std::string_view(argv[i]));
        if (target == targets.end()) {
            throw std::invalid_argument(std::string(argv[i]) + ": unknown option");
        }
        if (i + 1 >= argc) {
            throw std::invalid_argument(target->first + ": needs a value");
        }
        *target->second = argv[i + 1];
    }
    options.contentDir = contentDir;

    // Two roles on one socket could not tell their requests apart.
    std::map<std::pair<std::string, int>, std::string> taken;
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        const std::string flag = "--" + std::string(kRoles[r]);
        options.listen[r] = parseListenAddress(flag, given[r]);
        // try_emplace keeps the first flag as owner, so the error names the role that took the
        // address earlier.
        const auto [owner, fresh] = taken.try_emplace({options.listen[r].host, options.listen[r].port}, flag);
        if (!fresh) {
            throw std::invalid_argument(flag + " " + given[r] + ": already taken by " + owner->second);
        }
    }
    if (!httpsPort.empty()) {
        const std::string where = "--https-port " + httpsPort;
        options.httpsPort = parsePort(where, httpsPort);
        // The HTTPS port is checked against the first role's host only.
        if (const auto owner = taken.find({options.listen[0].host, options.httpsPort});
            owner != taken.end()) {
            throw std::invalid_argument(where + ": already taken by " + owner->second);
        }
    }
    return options;
}
