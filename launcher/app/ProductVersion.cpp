/*
 * Returns the build setting's version text, read as Latin-1.
 */
#include "ProductVersion.h"

#include "BuildSettings.h"

QString ProductVersion() {
    return QString::fromLatin1(build_settings::productVersion);
}
