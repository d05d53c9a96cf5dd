#include "CUpdateApp.h"

#include "CPrgsDlg.h"
#include "UpdaterArguments.h"
#include "platform/DialogResult.h"
#include "platform/InstanceGuard.h"
#include "platform/folders.h"
#include "platform/process.h"

#include <QApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdater, "vek.updater", QtWarningMsg)

CUpdateApp::CUpdateApp(QStringList arguments) : m_arguments(std::move(arguments)) {}

bool CUpdateApp::InitInstance(int& argc, char** argv) {
    const std::optional<UpdaterArguments> values = ParseUpdaterArguments(m_arguments);
    if (!values) {
        qCInfo(lcUpdater) << "not the launcher's hand-over:" << m_arguments.mid(1);
        return false;
    }
    const InstanceGuard guard(QStringLiteral("SingleVantor") + values->tag);
    if (!guard.held()) {
        qCInfo(lcUpdater) << "another updater for" << values->tag << "is running";
        return false;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    const QString launcher = folders::programFile().section(u'/', 0, -2) + u'/' + values->tag;
    for (const qint64 pid : processesRunningImage(launcher)) {
        qCInfo(lcUpdater, "ending the launcher %lld", static_cast<long long>(pid));
        terminateProcess(pid);
    }

    CPrgsDlg dialog;
    dialog.SetParams(values->url, values->version, values->displayName, values->tag);
    const int result = dialog.exec();
    qCInfo(lcUpdater, "progress dialog ended with %d", result);
    if (result == IDOK) {
        const StartedProcess restarted = startDetachedProcess(launcher, {}, ProcessPriority::Idle);
        qCInfo(lcUpdater, "launcher restarted: %s", restarted.ok() ? "yes" : "no");
    }
    return false;
}
