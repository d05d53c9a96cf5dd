/*
 * Asks a separate process for a library's version. The probe runs with its standard error
 * discarded and is killed after ten seconds. Only the first 16 bytes of its standard output count,
 * trimmed and read as a decimal integer. They count only after a normal exit with code zero.
 */
#include "VersionProbe.h"

#include <QLoggingCategory>
#include <QProcess>

namespace {

Q_LOGGING_CATEGORY(lcVersionProbe, "vek.updater.version", QtWarningMsg)

constexpr int kProbeMs = 10000;
// A version, its sign and a line end.
constexpr qint64 kLongestAnswer = 16;

}  // namespace

std::optional<qint32> ProbeLibraryVersion(const QString& probe, const QString& library) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(probe, {QString::fromLatin1(kVersionLibraryArgument), library});
    // Killing and then waiting reaps the child before the function returns.
    if (!process.waitForFinished(kProbeMs)) {
        process.kill();
        process.waitForFinished();
        qCInfo(lcVersionProbe) << "no version from" << library << "within" << kProbeMs << "ms";
        return std::nullopt;
    }
    bool number = false;
    // For example, "-7\n" trims to "-7" and gives -7; text that is no integer in range leaves
    // `number` false.
    const QByteArray answer = process.read(kLongestAnswer).trimmed();
    const qint32 version = answer.toInt(&number);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !number) {
        qCInfo(lcVersionProbe) << "no version from" << library;
        return std::nullopt;
    }
    qCInfo(lcVersionProbe) << library << "reports" << version;
    return version;
}
