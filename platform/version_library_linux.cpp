#include "version_library.h"

#include <QFile>

#include <dlfcn.h>

namespace {

// Version::getVersion(), a static member function, as the C++ ABI names it.
constexpr char kGetVersion[] = "_ZN7Version10getVersionEv";

}  // namespace

std::optional<qint32> CallVersionLibrary(const QString& path) {
    // A path without a "/" would be looked for along the library path instead.
    if (!path.contains(u'/')) {
        return std::nullopt;
    }
    void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return std::nullopt;
    }
    using GetVersion = int (*)();
    const auto getVersion = reinterpret_cast<GetVersion>(::dlsym(library, kGetVersion));
    return getVersion ? std::optional<qint32>(getVersion()) : std::nullopt;
}
