/*
 * Implements the updater's progress dialog. After SetParams and SetVersionReader, OnInitDialog
 * skins and centres the window and starts both worker threads. The download thread records its
 * outcome. The install thread first joins the download thread, then claims m_phase with a
 * compare-exchange, installs, and posts results to the UI thread through queued invokeMethod
 * calls. reject races for the same kDownloading state, so exactly one of cancel and continue wins.
 */
#include "CPrgsDlg.h"

#include "BuildSettings.h"
#include "CBtnEx.h"
#include "Install.h"
#include "InstallJournal.h"
#include "LeadingNumber.h"
#include "PackageDownload.h"
#include "SkinImage.h"
#include "UpdateFailureBox.h"
#include "platform/DialogResult.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

// Info is below the QtWarningMsg default, so the qCInfo lines appear only when logging rules
// enable this category.
Q_LOGGING_CATEGORY(lcInstall, "vek.updater.install", QtWarningMsg)

namespace {

// These ids match the pictures updater_set.cpp generates: panel 2, trough 130, close strip 131 and
// fill 132.
enum SkinId : unsigned {
    kBackground = 2,
    kProgressBackground = 130,
    kCloseButton = 131,
    kProgressFill = 132
};

// Dialog 102: 251 × 73 dialog units.
constexpr QSize kDialogSize(439, 137);
// The size of the trough and fill pictures generated for ids 130 and 132.
constexpr QSize kBarSize(390, 21);
constexpr int kInstallPhase = 1;

}  // namespace

CPrgsDlg::CPrgsDlg(QWidget* parent)
    : CDlgEx(parent), m_hIcon(QStringLiteral(":/skin/128.png")), m_progress(this) {
    resize(kDialogSize);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

CPrgsDlg::~CPrgsDlg() {
    // Set before joining, so a running download is told to stop. The install thread is joined
    // first because it joins the download thread itself.
    m_cancelled = true;
    if (m_installThread.joinable()) {
        m_installThread.join();
    }
    if (m_downloadThread.joinable()) {
        m_downloadThread.join();
    }
    // A package the player stopped, or the line broke off, is continued by the next run.
    RemovePackage(true);
}

void CPrgsDlg::SetParams(const QString& url, const QString& version, const QString& displayName,
                         const QString& tag) {
    m_url = url;
    m_version = version;
    const PackageLocation location = PreparePackagePath(tag, version);
    m_zipPath = location.zipPath;
    m_temporaryFolder = location.temporaryFolder;
    m_displayName = displayName;
    m_tag = tag;
}

void CPrgsDlg::SetVersionReader(std::function<std::optional<qint32>()> installedVersion) {
    m_installedVersion = std::move(installedVersion);
}

bool CPrgsDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    setWindowIcon(m_hIcon);
    SetCaptionLayout(30, 4, 0, 0, 0);
    SetTitle(m_displayName + QStringLiteral(", 微端版本下载中..."));
    SetSkin(LoadSkinImage(kBackground), false, true, LoadSkinImage(kCloseButton), {}, {}, {}, {});
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(), size());
        placed.moveCenter(screen->geometry().center());
        move(placed.topLeft());
    }
    m_progress.SetImages(LoadSkinImage(kProgressBackground), LoadSkinImage(kProgressFill));
    m_progress.setGeometry((width() - kBarSize.width()) / 2, (height() - kBarSize.height()) / 2 + 10,
                           kBarSize.width(), kBarSize.height());

    // Both lambdas capture this, which is why the destructor must join both threads before members
    // go away.
    m_downloadThread = std::thread([this] { downloadThread(); });
    m_installThread = std::thread([this] { installThread(); });
    return true;
}

void CPrgsDlg::OnInstallProgress(int position, int phase) {
    // The first install-phase report changes the title and disables the close button once.
    if (phase == kInstallPhase && !m_installShown) {
        m_installShown = true;
        SetTitle(m_displayName + QStringLiteral(", 微端版本更新中..."));
        closeButton()->setEnabled(false);
    }
    m_progress.SetPos(position);
}

void CPrgsDlg::reject() {
    // Succeeds only from kDownloading. After the install thread has claimed the phase, the cancel
    // is dropped and the dialog stays open.
    int phase = kDownloading;
    if (!m_phase.compare_exchange_strong(phase, kCancelled)) {
        return;
    }
    m_cancelled = true;
    CDlgEx::reject();
}

void CPrgsDlg::OnFailed(const QString& reason, quint64 neededBytes) {
    m_failure = reason;
    // A package cut short is continued by the next run, also when its manifest did not come.
    RemovePackage(m_downloadFailure == DownloadFailure::Transfer ||
                  m_downloadFailure == DownloadFailure::Manifest);
    // A positive byte count comes only from a failed install, through the install thread's result.
    if (neededBytes > 0) {
        ShowNotEnoughSpace(this, neededBytes);
    } else {
        ShowUpdateFailure(this);
    }
    done(kFailed);
}

void CPrgsDlg::RemovePackage(bool keepWhatCame) const {
    if (m_zipPath.isEmpty()) {
        return;
    }
    // The manifest is always removed, even when the package itself is kept.
    QFile::remove(ManifestPathFor(m_zipPath));
    // A private temporary folder is made anew for every run: what lies there is never continued.
    if (keepWhatCame && m_temporaryFolder.isEmpty()) {
        return;
    }
    QFile::remove(m_zipPath);
    QFile::remove(ResumeStatePathFor(m_zipPath));
    if (!m_temporaryFolder.isEmpty()) {
        // QDir::rmdir removes the folder only once it is empty.
        QDir().rmdir(m_temporaryFolder);
    }
}

void CPrgsDlg::downloadThread() {
    DownloadRequest request;
    request.address = m_url;
    request.zipPath = m_zipPath;
    request.publicKeyHex = build_settings::updatePublicKey;
    request.announcedVersion = LeadingInt(m_version);
    request.installedVersion = m_installedVersion;
    // Runs on the download thread, so the position is posted to the UI thread before the bar is
    // touched.
    request.position = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { m_progress.SetPos(position); }, Qt::QueuedConnection);
    };
    m_downloadFailure = DownloadPackage(request, m_cancelled);
    qCInfo(lcInstall, "download ended: failure %s", DownloadFailureName(m_downloadFailure));
    // Written before the thread ends; installThread reads both values only after joining it.
    m_downloaded = m_downloadFailure == DownloadFailure::None;
}

void CPrgsDlg::installThread() {
    // The join makes m_downloadFailure and m_downloaded safe to read here.
    m_downloadThread.join();
    // A cancel that came first wins; one that comes later is ignored.
    int phase = kDownloading;
    // Moves to kInstalling after a good download and to kFinished after a failed one; either way,
    // a later reject fails its compare-exchange.
    if (!m_phase.compare_exchange_strong(phase, m_downloaded ? kInstalling : kFinished)) {
        return;
    }
    if (!m_downloaded) {
        const QString reason = QStringLiteral("download: ") + DownloadFailureName(m_downloadFailure);
        QMetaObject::invokeMethod(
            this, [this, reason] { OnFailed(reason); }, Qt::QueuedConnection);
        return;
    }
    InstallContext context;
    context.packagePath = m_zipPath;
    context.manifestPath = ManifestPathFor(m_zipPath);
    context.publicKeyHex = build_settings::updatePublicKey;
    context.announcedVersion = LeadingInt(m_version);
    context.installedVersion = m_installedVersion;
    context.programFolder = RunningProgramFolder();
    context.commonFilesFolder = folders::localAppData() + QStringLiteral("/Vantor/Common Files/");
    context.system32Folder = folders::localAppData() + QStringLiteral("/Vantor/System32/");
    context.progress = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { OnInstallProgress(position, kInstallPhase); }, Qt::QueuedConnection);
    };
    // The old files' backups go once the player has the new version, off the player's wait.
    context.leftovers = [this](const QString& folder) { m_leftovers = folder; };
    const InstallOutcome outcome = InstallPackage(context, m_updateList);
    qCInfo(lcInstall, "install ended: failure %s", InstallFailureName(outcome.failure));
    // keepWhatCame is false, so the package is removed whatever the install's outcome.
    RemovePackage();
    // Already past kInstalling, so a cancel arriving now is still ignored.
    m_phase = kFinished;
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            // Only a clean install ends the dialog with IDOK; any other outcome goes through
            // OnFailed and ends with kFailed.
            if (outcome.failure == InstallFailure::None) {
                done(IDOK);
                return;
            }
            SetTitle(m_displayName + QStringLiteral(", 文件替换失败！"));
            OnFailed(QStringLiteral("install: ") + InstallFailureName(outcome.failure), outcome.neededBytes);
        },
        Qt::QueuedConnection);
}
