#include "ChromiumFlags.h"

namespace {

// The engine numbers its levels from INFO = 0.
int engineLogLevel(int severity) {
    switch (severity) {
        case LOGSEVERITY_VERBOSE:
        case LOGSEVERITY_INFO:
            return 0;
        case LOGSEVERITY_WARNING:
            return 1;
        case LOGSEVERITY_FATAL:
            return 3;
        default:
            return 2;
    }
}

}  // namespace

QStringList ChromiumFlags(const QList<QPair<QString, QString>>& switches, const CefSettings& settings) {
    QStringList flags;
    for (const auto& [name, value] : switches) {
        flags << (value.isEmpty() ? "--" + name : "--" + name + "=" + value);
    }
    if (!settings.locale.isEmpty()) {
        flags << "--lang=" + settings.locale;
    }
    if (settings.log_severity != LOGSEVERITY_DEFAULT && settings.log_severity != LOGSEVERITY_DISABLE) {
        flags << "--enable-logging"
              << QStringLiteral("--log-level=%1").arg(engineLogLevel(settings.log_severity));
    }
    // Without the sandbox nothing is ever forked from the unsandboxed zygote (the helpers that
    // would use it start directly), so it would only cost memory and start-up time.
    if (settings.no_sandbox) {
        flags << "--no-unsandboxed-zygote";
    }
    return flags;
}

QByteArray MergeChromiumFlags(const QByteArray& existing, const QStringList& flags) {
    QByteArray merged = existing.trimmed();
    for (const QString& flag : flags) {
        QByteArray word = flag.toLocal8Bit();
        if (word.contains(' ') || word.contains('\t')) {
            word = '"' + word + '"';
        }
        // A launcher started by another inherits its flags; they are not repeated.
        if ((' ' + merged + ' ').contains(' ' + word + ' ')) {
            continue;
        }
        if (!merged.isEmpty()) {
            merged += ' ';
        }
        merged += word;
    }
    return merged;
}
