#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a path misbehaves, so tests can drive the launcher through the publisher's failures.
enum class Mode {
    Normal,
    NotFound,
    ServerError,
    Chunked,
    Short,
    Slow,
    Body,
    Redirect,
    Attachment,
    RedirectLoop,  // 302 back to the request's own target
    NoRanges,      // the whole file with 200, whatever Range and If-Range ask, as a server without ranges
    Cut,           // the file's bytes up to the rule's atByte, then the connection drops
    // Written past the HTTP library (RawAnswer.h):
    NoLength,           // 200 with no Content-Length, the body, then the connection closes
    Endless,            // 200 with no Content-Length and a body that never ends
    Huge,               // 200 announcing 1 GiB + 1, the body repeated for as long as it is read
    PastThirtyTwoBits,  // the same announcing 2^32 + 16, which is 16 when cut to 32 bits
    StallInBody,        // 200 with the right length, half the body, then silence
    Reset,              // the request read, then a TCP reset
    Garbage,            // bytes that are no HTTP at all, then the connection closes
    // Every TLS handshake on the rule's port stalls, whatever the path: the path is not known
    // before the handshake.
    TlsStall,
};

struct Rule {
    std::string role;  // empty: every role
    std::string path;  // without the query
    Mode mode = Mode::Normal;
    // The answer's bytes; for Redirect, the Location it sends.
    std::optional<std::string> body;
    std::chrono::milliseconds delay{200};
    // For Cut: the absolute offset in the file where its bytes stop.
    std::uint64_t atByte = 0;
};

// Both throw std::invalid_argument with the reason: a typo in a test's rule must not pass
// silently as "normal".
Rule parseRule(const std::string& json);
std::vector<Rule> parseRules(const std::string& json);

// The rules in force; the server threads read it while the control endpoint writes it.
class BehaviourTable {
public:
    // A rule with mode Normal removes the rule for its role and path.
    void apply(const Rule& rule);
    void clear();
    // A rule for the role wins over one for every role.
    std::optional<Rule> find(const std::string& role, const std::string& path) const;
    // True while a "tls-stall" rule covers the role.
    bool stallsTls(const std::string& role) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Rule> m_rules;
};
