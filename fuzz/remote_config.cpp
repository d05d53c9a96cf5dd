// The remote configuration file as the publisher's server may send it, and whether its values
// would reach the updater whole.
#include "FuzzCheck.h"
#include "LeadingNumber.h"
#include "UpdateCheck.h"
#include "UpdaterArguments.h"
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

    // Values handed over come back from the updater's command line as themselves, and the
    // updater takes them.
    const UpdaterArguments values{config.updateAddress, config.version, QStringLiteral("Vektra"),
                                  QStringLiteral("vek")};
    if (const std::optional<QString> line = UpdaterCommandLine(values)) {
        const QStringList arguments = QStringList{QStringLiteral("Update")} + splitCommandLine(*line);
        FuzzCheck(ParseUpdaterArguments(arguments) == values, "values that reach the updater otherwise");
        FuzzCheck(line->size() <= 511, "a line over the launcher's buffer");
    }
    return 0;
}
