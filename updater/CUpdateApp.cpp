#include "CUpdateApp.h"

#include "CPrgsDlg.h"
#include "FileOperations.h"
#include "InstallJournal.h"
#include "UpdateFailureBox.h"
#include "UpdateRecord.h"
#include "VersionProbe.h"
#include "platform/DialogResult.h"
#include "platform/InstanceGuard.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/x11/GuiWithoutOpenGl.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdater, "vek.updater", QtWarningMsg)

namespace {

const QString kVersionLibrary = QStringLiteral("libOstrel.so");

void StartLauncher(const QString& launcher) {
    // At normal priority, since the launcher and its engine keep it.
    const StartedProcess restarted = startDetachedProcess(launcher, {}, ProcessPriority::Normal);
    qCInfo(lcUpdater, "launcher restarted: %s", restarted.ok() ? "yes" : "no");
}

}  // namespace

CUpdateApp::CUpdateApp(QStringList arguments) : m_arguments(std::move(arguments)) {}

bool CUpdateApp::InitInstance(int& argc, char** argv) {
    const QString programFolder = RunningProgramFolder();
    const std::optional<UpdaterArguments> values = ParseUpdaterArguments(m_arguments);
    if (!values) {
        qCInfo(lcUpdater) << "not the launcher's hand-over:" << m_arguments.mid(1);
        RefuseHandOver(programFolder);
        return false;
    }
    // Held until the updater ends: a launcher started meanwhile neither hands over to another
    // updater, which would find it held and end, nor touches the install's folder.
    const InstanceGuard guard(UpdaterGuardName(values->tag));
    if (guard.state() == InstanceGuard::State::HeldElsewhere) {
        qCInfo(lcUpdater) << "another updater for" << values->tag << "is running";
        return false;
    }
    if (guard.state() == InstanceGuard::State::Unavailable) {
        // Nothing tells of another updater: this one does the work rather than none.
        qCInfo(lcUpdater) << "no lock for" << values->tag << "could be had in" << InstanceGuard::lockFolder();
    }
    const QString launcher = programFolder + values->tag;
    UpdateRecord record(UpdateRecord::DefaultFilePath(), values->tag, programFolder);
    const std::optional<int> result = RunUpdate(*values, programFolder, argc, argv);
    if (!result) {
        return false;
    }
    qCInfo(lcUpdater, "progress dialog ended with %d", *result);
    if (*result == IDOK) {
        record.Forget();
        StartLauncher(launcher);
        // The old files' backups: the player has the new version meanwhile.
        if (!m_leftovers.isEmpty()) {
            RemoveTemporaryTree(m_leftovers);
        }
    } else if (*result == CPrgsDlg::kFailed) {
        // After a failure too: the updater has ended the launcher, and the player must not be
        // left with nothing, nor sent round the same failure again.
        if (!record.RememberFailure({values->version, values->url}, m_failure,
                                    QDateTime::currentDateTimeUtc())) {
            qCInfo(lcUpdater) << "the failure could not be recorded in" << UpdateRecord::DefaultFilePath();
        }
        StartLauncher(launcher);
    }
    return false;
}

void CUpdateApp::RefuseHandOver(const QString& programFolder) const {
    const std::optional<QString> tag = HandOverTag(m_arguments);
    const QString launcher = tag ? programFolder + *tag : QString();
    if (launcher.isEmpty() || !QFileInfo(launcher).isFile() || !QFileInfo(launcher).isExecutable()) {
        return;
    }
    // An updater at work for the game starts the launcher itself when it is done.
    if (InstanceGuard(UpdaterGuardName(*tag)).state() == InstanceGuard::State::HeldElsewhere) {
        return;
    }
    UpdateRecord(UpdateRecord::DefaultFilePath(), *tag, programFolder)
        .RememberFailure({m_arguments[2], m_arguments[1]}, QStringLiteral("values refused"),
                         QDateTime::currentDateTimeUtc());
    StartLauncher(launcher);
}

std::optional<int> CUpdateApp::RunUpdate(const UpdaterArguments& values, const QString& programFolder,
                                         int& argc, char** argv) {
    // An install cut short leaves the folder half old, half new: before anything else it is
    // made whole again.
    FileOperations operations({});
    qCInfo(lcUpdater, "interrupted install: %s",
           RecoveryName(RecoverInterruptedInstall(programFolder, operations)));

    // Its windows draw nothing with OpenGL: the driver would only slow its start.
    std::optional<GuiWithoutOpenGl> withoutOpenGl(std::in_place);
    QApplication application(argc, argv);
    withoutOpenGl.reset();
    application.setQuitOnLastWindowClosed(false);

    // An installed package's folder is the package manager's to change. Nothing is fetched,
    // nothing ended, and the launcher is not started again: it would only hand over once more.
    if (!QFileInfo(programFolder).isWritable()) {
        qCInfo(lcUpdater) << "the program folder cannot be written:" << programFolder;
        ShowUpdateThroughPackageManager(nullptr);
        return std::nullopt;
    }

    const QString launcher = programFolder + values.tag;
    for (const qint64 pid : processesRunningImage(launcher)) {
        qCInfo(lcUpdater, "ending the launcher %lld", static_cast<long long>(pid));
        terminateProcess(pid);
    }

    CPrgsDlg dialog;
    dialog.SetParams(values.url, values.version, values.displayName, values.tag);
    // The path as the updater started: once the install has replaced the updater's own file,
    // the new one reads the version just as well.
    const QString probe = folders::programFile();
    const QString library = programFolder + kVersionLibrary;
    dialog.SetVersionReader([probe, library] { return ProbeLibraryVersion(probe, library); });
    const int result = dialog.exec();
    m_failure = dialog.FailureReason();
    m_leftovers = dialog.Leftovers();
    return result;
}
