#include "CPrgsDlg.h"

#include "BuildSettings.h"
#include "CBtnEx.h"
#include "Install.h"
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

Q_LOGGING_CATEGORY(lcInstall, "vek.updater.install", QtWarningMsg)

namespace {

enum SkinId : unsigned {
    kBackground = 2,
    kProgressBackground = 130,
    kCloseButton = 131,
    kProgressFill = 132
};

// Dialog 102: 251 × 73 dialog units.
constexpr QSize kDialogSize(439, 137);
constexpr QSize kBarSize(390, 21);
constexpr int kInstallPhase = 1;

}  // namespace

CPrgsDlg::CPrgsDlg(QWidget* parent)
    : CDlgEx(parent), m_hIcon(QStringLiteral(":/skin/128.png")), m_progress(this) {
    resize(kDialogSize);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

CPrgsDlg::~CPrgsDlg() {
    m_cancelled = true;
    if (m_installThread.joinable()) {
        m_installThread.join();
    }
    if (m_downloadThread.joinable()) {
        m_downloadThread.join();
    }
    // Nothing of the download outlives the updater, not even after a cancel: every run starts afresh.
    RemovePackage();
}

void CPrgsDlg::SetParams(const QString& url, const QString& version, const QString& displayName,
                         const QString& tag) {
    m_url = url;
    const PackageLocation location = PreparePackagePath(tag, version);
    m_zipPath = location.zipPath;
    m_temporaryFolder = location.temporaryFolder;
    m_displayName = displayName;
    m_tag = tag;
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

    m_downloadThread = std::thread([this] { downloadThread(); });
    m_installThread = std::thread([this] { installThread(); });
    return true;
}

void CPrgsDlg::OnInstallProgress(int position, int phase) {
    if (phase == kInstallPhase && !m_installShown) {
        m_installShown = true;
        SetTitle(m_displayName + QStringLiteral(", 微端版本更新中..."));
        closeButton()->setEnabled(false);
    }
    m_progress.SetPos(position);
}

void CPrgsDlg::reject() {
    int phase = kDownloading;
    if (!m_phase.compare_exchange_strong(phase, kCancelled)) {
        return;
    }
    m_cancelled = true;
    CDlgEx::reject();
}

void CPrgsDlg::OnFailed() {
    RemovePackage();
    ShowUpdateFailure(this);
    done(kFailed);
}

void CPrgsDlg::RemovePackage() const {
    if (m_zipPath.isEmpty()) {
        return;
    }
    QFile::remove(m_zipPath);
    QFile::remove(m_zipPath + QStringLiteral(".sig"));
    if (!m_temporaryFolder.isEmpty()) {
        QDir().rmdir(m_temporaryFolder);
    }
}

void CPrgsDlg::downloadThread() {
    const bool downloaded = DownloadPackage(
        m_url, m_zipPath,
        [this](int position) {
            QMetaObject::invokeMethod(
                this, [this, position] { m_progress.SetPos(position); }, Qt::QueuedConnection);
        },
        m_cancelled);
    m_downloaded = downloaded;
}

void CPrgsDlg::installThread() {
    m_downloadThread.join();
    // A cancel that came first wins; one that comes later is ignored.
    int phase = kDownloading;
    if (!m_phase.compare_exchange_strong(phase, m_downloaded ? kInstalling : kFinished)) {
        return;
    }
    if (!m_downloaded) {
        QMetaObject::invokeMethod(
            this, [this] { OnFailed(); }, Qt::QueuedConnection);
        return;
    }
    InstallContext context;
    context.packagePath = m_zipPath;
    context.signaturePath = m_zipPath + QStringLiteral(".sig");
    context.publicKeyHex = build_settings::updatePublicKey;
    context.programFolder = folders::programFile().section(u'/', 0, -2) + u'/';
    context.commonFilesFolder = folders::localAppData() + QStringLiteral("/Vantor/Common Files/");
    context.system32Folder = folders::localAppData() + QStringLiteral("/Vantor/System32/");
    context.progress = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { OnInstallProgress(position, kInstallPhase); }, Qt::QueuedConnection);
    };
    const InstallFailure failure = InstallPackage(context, m_updateList);
    qCInfo(lcInstall, "install ended: failure %s", InstallFailureName(failure));
    const bool installed = failure == InstallFailure::None;
    RemovePackage();
    m_phase = kFinished;
    QMetaObject::invokeMethod(
        this,
        [this, installed] {
            if (installed) {
                done(IDOK);
                return;
            }
            SetTitle(m_displayName + QStringLiteral(", 文件替换失败！"));
            OnFailed();
        },
        Qt::QueuedConnection);
}
