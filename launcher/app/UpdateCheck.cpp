/*
 * Decides at start-up whether to hand over to the updater, and starts it. FetchRemoteConfig
 * downloads the publisher's configuration into the program folder, reads the version and update
 * address into the application object, and deletes the file. CheckForUpdate compares the leading
 * number of that version with the installed one, then checks the updater's command line, the
 * failure record and the updater's instance guard. StartUpdater launches the updater with the
 * values UpdaterValues takes from the application object, so a fetch must come first.
 * RecoverInterruptedUpdate works on the running program folder alone.
 */
#include "UpdateCheck.h"

#include "COraven3App.h"
#include "FileOperations.h"
#include "HttpFetch.h"
#include "InstallJournal.h"
#include "LeadingNumber.h"
#include "Paths.h"
#include "Version.h"
#include "endpoints.h"
#include "platform/DialogResult.h"
#include "platform/InstanceGuard.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "settings.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <utility>

Q_LOGGING_CATEGORY(lcUpdate, "vek.update", QtWarningMsg)

namespace {

constexpr int kRemoteVersionChars = 32;
constexpr int kUpdateAddressChars = 512;

const QString kGameName = QStringLiteral("Vektra");
const QString kGameTag = QStringLiteral("vek");

// The failure is keyed by the remote version and update address now held in the application
// object, so a later HoldsBack matches the same announcement.
void RememberFailure(const COraven3App& app, const QString& reason) {
    LauncherUpdateRecord().RememberFailure({app.m_remoteVersion, app.m_updateAddress}, reason,
                                           QDateTime::currentDateTimeUtc());
}

}  // namespace

UpdaterArguments UpdaterValues(const COraven3App& app) {
    return {app.m_updateAddress, app.m_remoteVersion, kGameName, kGameTag};
}

UpdateRecord LauncherUpdateRecord() {
    return UpdateRecord(UpdateRecord::DefaultFilePath(), kGameTag, RunningProgramFolder());
}

RemoteConfig ReadRemoteConfig(const QString& path) {
    return {profile::readString(path, u"VerKey", u"vekVer", u"", kRemoteVersionChars),
            profile::readString(path, u"VerKey", u"UpdAddr", u"", kUpdateAddressChars)};
}

RemoteConfigFetch FetchRemoteConfigFile() {
    RemoteConfigFetch fetch;
    QString path;
    if (!GetProgramFilePath(path, settings::kRemoteConfigFile)) {
        fetch.outcome = RemoteConfigOutcome::NoProgramFolder;
        return fetch;
    }
    fetch.request = HttpFetchWithoutDomainCheck(endpoints::remoteConfig(), path);
    // On failure the outcome keeps its default FetchFailed and config stays empty. The caller logs
    // the request's own outcome.
    if (fetch.request.ok()) {
        fetch.outcome = RemoteConfigOutcome::Fetched;
        fetch.config = ReadRemoteConfig(path);
    }
    // What arrived of a broken answer is no configuration either, and no file of the program's.
    QFile::remove(path);
    return fetch;
}

bool FetchRemoteConfig(COraven3App& app, QByteArray& version) {
    version.clear();
    RemoteConfigFetch fetch = FetchRemoteConfigFile();
    switch (fetch.outcome) {
        case RemoteConfigOutcome::NoProgramFolder:
            qCInfo(lcUpdate, "no remote configuration: no program folder");
            return false;
        case RemoteConfigOutcome::FetchFailed:
            qCInfo(lcUpdate, "no remote configuration: %s", HttpOutcomeName(fetch.request.outcome));
            return false;
        case RemoteConfigOutcome::Fetched:
            break;
    }
    app.m_remoteVersion = std::move(fetch.config.version);
    app.m_updateAddress = std::move(fetch.config.updateAddress);
    // After conversion to the ANSI code page the version is cut to 63 bytes; CheckForUpdate only
    // reads its leading digits.
    version = codepage::toAnsi(app.m_remoteVersion).left(kRemoteVersionBytes - 1);
    return true;
}

bool CheckForUpdate(COraven3App& app) {
    return CheckForUpdate(app, LauncherUpdateRecord(), QDateTime::currentDateTimeUtc());
}

bool CheckForUpdate(COraven3App& app, const UpdateRecord& record, const QDateTime& now) {
    QByteArray version;
    // An empty version, as from a configuration without the key, counts as no update.
    if (!FetchRemoteConfig(app, version) || version.isEmpty()) {
        return false;
    }
    // Read as far as it is a number: "3.0.1.4" counts as 3.
    const qint32 remote = LeadingInt(QString::fromLatin1(version));
    qCInfo(lcUpdate, "remote version %d, installed %d", remote, Version::getVersion());
    // Only a remote number strictly above the installed one goes on; an equal version means no
    // update.
    if (Version::getVersion() >= remote) {
        return false;
    }
    // This is checked before the failure record, so an announcement the updater would refuse never
    // ends the launcher. StartUpdater builds the same line again.
    if (!UpdaterCommandLine(UpdaterValues(app))) {
        qCInfo(lcUpdate) << "remote configuration refused: the updater would not take its values:"
                         << app.m_remoteVersion << app.m_updateAddress;
        return false;
    }
    // HoldsBack returns the remembered failure while its hold-back lasts. The log gives the end of
    // that hold-back as failed->at plus kFailedUpdateHoldBack.
    if (const std::optional<RememberedFailure> failed =
            record.HoldsBack({app.m_remoteVersion, app.m_updateAddress}, now)) {
        qCInfo(lcUpdate)
            << "the update to" << app.m_remoteVersion << "failed at" << failed->at.toString(Qt::ISODate)
            << "(" << failed->reason << "): the installed version is started until"
            << failed->at.addSecs(std::chrono::seconds(kFailedUpdateHoldBack).count()).toString(Qt::ISODate);
        return false;
    }
    // That updater ends this launcher itself and starts the version it installs.
    if (InstanceGuard(UpdaterGuardName(kGameTag)).state() == InstanceGuard::State::HeldElsewhere) {
        qCInfo(lcUpdate, "an updater for the game is running already: the installed version is started");
        return false;
    }
    return true;
}

bool StartUpdater(COraven3App& app, const UpdaterFailureUi& ui) {
    QString program;
    // The return value is ignored: an unusable path leaves program empty, which becomes ENOENT
    // below.
    GetProgramFilePath(program, settings::kUpdaterProgram);
    // No program name in front: the address is the first value the updater reads.
    const std::optional<QString> commandLine = UpdaterCommandLine(UpdaterValues(app));
    StartedProcess updater;
    if (program.isEmpty()) {
        updater.errorCode = ENOENT;
    } else if (!commandLine) {
        // Cut or split, the line would hand the updater other values than published.
        updater.errorCode = E2BIG;
    } else {
        // At normal priority, not idle: the launcher the updater starts when done, and every
        // page process of it, would inherit anything lower, and no process can raise it again.
        updater = startDetachedProcess(program, *commandLine, ProcessPriority::Normal);
    }
    // In the two refused cases, updater holds only the error code set by hand, and the log, the
    // record and the message all show that code.
    if (updater.ok()) {
        qCInfo(lcUpdate) << "updater started:" << *commandLine;
        return true;
    }
    qCInfo(lcUpdate, "updater not started: error %d", updater.errorCode);
    RememberFailure(app, QStringLiteral("updater not started: error %1").arg(updater.errorCode));
    const QString text = QStringLiteral("更新程序启动失败[%1]").arg(updater.errorCode);
    // Either callback may be empty. Without a message box nothing is shown, and the help page
    // opens only when the second button (IDNO) was pressed and a browser callback exists.
    if (ui.showMessageBox &&
        ui.showMessageBox(text, QStringLiteral("Vektra"), MB_YESNO, QStringLiteral("确定"),
                          QStringLiteral("查看帮助")) == IDNO &&
        ui.openInDefaultBrowser) {
        ui.openInDefaultBrowser(endpoints::updateHelpPage());
    }
    return false;
}

bool RecoverInterruptedUpdate() {
    // Every start passes here: the lock is asked only when there is something to recover.
    if (!InstallFolderLeft(RunningProgramFolder())) {
        return false;
    }
    // The guard is a named local, unlike the temporary in CheckForUpdate, so the guard object
    // lives until the function returns.
    const InstanceGuard guard(UpdaterGuardName(kGameTag));
    if (guard.state() == InstanceGuard::State::HeldElsewhere) {
        return false;
    }
    FileOperations operations({});
    const Recovery recovery = RecoverInterruptedInstall(RunningProgramFolder(), operations);
    if (recovery != Recovery::Nothing) {
        qCInfo(lcUpdate, "interrupted install: %s", RecoveryName(recovery));
    }
    // Only a rollback or a completion counts as changed files; Nothing and any other outcome
    // return false.
    return recovery == Recovery::RolledBack || recovery == Recovery::Completed;
}
