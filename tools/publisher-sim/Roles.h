#pragma once

#include <array>
#include <string_view>

// The publisher's four web services; each also names its folder in the content tree.
inline constexpr std::array<std::string_view, 4> kRoles = {"client", "community", "portal", "external-login"};
