#include "WindowManager.h"

#include "ProcessGroup.h"
#include "ProgramOutput.h"
#include "WaitUntil.h"
#include "WindowAgent.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

constexpr int kStartTimeoutMs = 10000;

QString xprop(const QStringList& arguments) {
    return ProgramOutput(QStringLiteral("xprop"), arguments).value_or(QString());
}

// The manager names a window of its own on the root, and that window names itself.
bool managerAnnounced() {
    static const QRegularExpression kWindow(QStringLiteral("window id # (0x[0-9a-f]+)"));
    const QRegularExpressionMatch root = kWindow.match(xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}));
    if (!root.hasMatch()) {
        return false;
    }
    const QRegularExpressionMatch self =
        kWindow.match(xprop({"-id", root.captured(1), "_NET_SUPPORTING_WM_CHECK"}));
    return self.hasMatch() && self.captured(1) == root.captured(1);
}

}  // namespace

WindowManager::WindowManager(const QString& home, const QString& program) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    LeadOwnProcessGroup(m_process);
    // None of them may try to join a session manager; xfwm4 would also composite, and reads its
    // settings over a session bus.
    // One that a test before left still going is replaced.
    if (program == QStringLiteral("openbox")) {
        m_process.start(program, {QStringLiteral("--sm-disable"), QStringLiteral("--replace")});
    } else if (program == QStringLiteral("xfwm4")) {
        m_process.start(QStringLiteral("dbus-run-session"),
                        {program, QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable"),
                         QStringLiteral("--replace")});
    } else {
        m_process.start(program, {});
    }
    m_running = m_process.waitForStarted() && waitUntil(managerAnnounced, kStartTimeoutMs);
}

WindowManager::~WindowManager() {
    EndProcessGroup(m_process, kStartTimeoutMs);
    // A manager that is gone leaves its work area on the root, which the next test's windows
    // would still keep out of.
    for (const char* property : {"_NET_WORKAREA", "_NET_SUPPORTING_WM_CHECK"}) {
        ProgramOutput(QStringLiteral("xprop"), {"-root", "-remove", property});
    }
}

QStringList WindowStates(const QString& window) {
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN, _NET_WM_STATE_ABOVE"
    const QString line = xprop({"-id", window, "_NET_WM_STATE"});
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
        return {};
    }
    QStringList states = line.mid(equals + 1).split(u',', Qt::SkipEmptyParts);
    for (QString& state : states) {
        state = state.trimmed();
    }
    return states;
}
