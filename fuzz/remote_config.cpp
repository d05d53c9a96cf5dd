// The remote configuration file as the publisher's server may send it, and whether its values
// would reach the updater whole.
#include "FuzzCheck.h"
#include "LeadingNumber.h"
#include "UpdateCheck.h"
#include "platform/cmdline.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("config.ini"));
    FuzzWriteFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const RemoteConfig config = ReadRemoteConfig(path);
    FuzzCheck(config.version.size() <= 31 && config.updateAddress.size() <= 511, "a value over its buffer");
    LeadingInt(config.version);

    // Values that reach the updater whole come back from its command line as themselves and
    // fit its buffers.
    const QStringList values{config.updateAddress, config.version, QStringLiteral("Vektra"),
                             QStringLiteral("vek")};
    if (!config.updateAddress.isEmpty() && !config.version.isEmpty() && ReachesTheUpdaterWhole(values)) {
        const QStringList arguments = splitCommandLine(values.join(u' '));
        FuzzCheck(arguments == values, "values that reach the updater otherwise");
        FuzzCheck(arguments[0].size() <= 511 && arguments[1].size() <= 63,
                  "a value over the updater's buffer");
    }
    return 0;
}
