#include "CUpdateApp.h"

#include "CPrgsDlg.h"
#include "UpdateFailureBox.h"
#include "platform/DialogResult.h"
#include "platform/InstanceGuard.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/x11/GuiWithoutOpenGl.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdater, "vek.updater", QtWarningMsg)

CUpdateApp::CUpdateApp(QStringList arguments) : m_arguments(std::move(arguments)) {}

bool CUpdateApp::InitInstance(int& argc, char** argv) {
    const std::optional<UpdaterArguments> values = ParseUpdaterArguments(m_arguments);
    if (!values) {
        qCInfo(lcUpdater) << "not the launcher's hand-over:" << m_arguments.mid(1);
        return false;
    }
    const QString launcher = folders::programFile().section(u'/', 0, -2) + u'/' + values->tag;
    const std::optional<int> result = RunUpdate(*values, launcher, argc, argv);
    if (!result) {
        return false;
    }
    qCInfo(lcUpdater, "progress dialog ended with %d", *result);
    // After a failure too: the updater has ended the launcher, and the player must not be left
    // with nothing. Only now, with the guard let go, since the launcher may hand over to a new
    // updater at once; at normal priority, since the launcher and its engine keep it.
    if (*result == IDOK || *result == CPrgsDlg::kFailed) {
        const StartedProcess restarted = startDetachedProcess(launcher, {}, ProcessPriority::Normal);
        qCInfo(lcUpdater, "launcher restarted: %s", restarted.ok() ? "yes" : "no");
    }
    return false;
}

std::optional<int> CUpdateApp::RunUpdate(const UpdaterArguments& values, const QString& launcher, int& argc,
                                         char** argv) {
    const InstanceGuard guard(QStringLiteral("SingleVantor") + values.tag);
    if (!guard.held()) {
        qCInfo(lcUpdater) << "another updater for" << values.tag << "is running";
        return std::nullopt;
    }
    // Its windows draw nothing with OpenGL: the driver would only slow its start.
    std::optional<GuiWithoutOpenGl> withoutOpenGl(std::in_place);
    QApplication application(argc, argv);
    withoutOpenGl.reset();
    application.setQuitOnLastWindowClosed(false);

    // An installed package's folder is the package manager's to change. Nothing is fetched,
    // nothing ended, and the launcher is not started again: it would only hand over once more.
    const QString folder = launcher.section(u'/', 0, -2);
    if (!QFileInfo(folder).isWritable()) {
        qCInfo(lcUpdater) << "the program folder cannot be written:" << folder;
        ShowUpdateThroughPackageManager(nullptr);
        return std::nullopt;
    }

    for (const qint64 pid : processesRunningImage(launcher)) {
        qCInfo(lcUpdater, "ending the launcher %lld", static_cast<long long>(pid));
        terminateProcess(pid);
    }

    CPrgsDlg dialog;
    dialog.SetParams(values.url, values.version, values.displayName, values.tag);
    return dialog.exec();
}
