#include "Version.h"

#include "BuildSettings.h"

int Version::getVersion() {
    return build_settings::installedVersion;
}
