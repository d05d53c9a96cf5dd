#include "Version.h"

// The demo's next version is this file built with a number of its own.
#ifdef VEK_VERSION_OVERRIDE
namespace {
constexpr int kVersion = VEK_VERSION_OVERRIDE;
}
#else
#include "BuildSettings.h"
namespace {
constexpr int kVersion = build_settings::installedVersion;
}
#endif

int Version::getVersion() {
    return kVersion;
}
