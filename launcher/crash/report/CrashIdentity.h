#pragma once

#include <string>
#include <string_view>

// Who a crash report says it comes from, as the reporter receives it: the display name is
// already encoded for a command line.
struct CrashIdentity {
    std::string productTag;
    std::string displayName;
    std::string gameTag;
    std::string version;
    std::string browserTag;
};

// The UTF-8 bytes of `text` with A–Z, a–z, 0–9, "-", ".", "_" and "~" kept, a blank as "+" and
// every other byte as "%" and two uppercase hexadecimal digits.
std::string EncodeForCommandLine(std::string_view text);
