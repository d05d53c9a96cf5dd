#include "DebuggerView.h"

#include <QProcess>

namespace {

// Loading a Qt WebEngine process's modules from disk takes lldb a few seconds.
constexpr int kDebuggerTimeoutMs = 60000;

}  // namespace

QString DebuggerView(const QString& dump) {
    QProcess lldb;
    lldb.setProcessChannelMode(QProcess::MergedChannels);
    lldb.start(QStringLiteral("lldb"), {"-b", "-c", dump, "-o", "thread list", "-o", "bt"});
    if (!lldb.waitForFinished(kDebuggerTimeoutMs)) {
        lldb.kill();
        lldb.waitForFinished();
    }
    return QString::fromUtf8(lldb.readAll());
}
