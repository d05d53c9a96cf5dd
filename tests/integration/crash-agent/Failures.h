#pragma once

#include <string_view>

// Fails in `crash_site_marker` the way `kind` names; false for an unknown kind.
bool FailAs(std::string_view kind);
