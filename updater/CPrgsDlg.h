#pragma once

#include "CDlgEx.h"
#include "CImgProgress.h"
#include "PackageDownload.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// The updater's only window: the game's name and the phase in its caption, a close button and
// a progress bar. It downloads the package on one thread and installs it on another; it ends
// with IDOK only after a successful install, with IDCANCEL after a cancel, and with kFailed
// after a failed download, check or install, once the player has been told in a message box.
// The package outlives it only when its download was cut short, for the next run to continue.
class CPrgsDlg : public CDlgEx {
    Q_OBJECT
public:
    // The result after a failure the player has been told of (IDABORT's number).
    static constexpr int kFailed = 3;

    explicit CPrgsDlg(QWidget* parent = nullptr);
    // Waits for the worker threads, which a cancel has told to stop, and removes the package.
    ~CPrgsDlg() override;

    // The package address and version, the game's display name and tag; prepares the folders.
    void SetParams(const QString& url, const QString& version, const QString& displayName,
                   const QString& tag);
    // Reads the version the program folder's version library reports; the package must bring
    // a newer one, and the install must reach the announced one.
    void SetVersionReader(std::function<std::optional<qint32>()> installedVersion);

    // After kFailed: what failed, in a word or two.
    QString FailureReason() const { return m_failure; }
    // After IDOK: the install's own folder, to be removed once the launcher has been started.
    QString Leftovers() const { return m_leftovers; }

    // Cancelling: allowed while downloading; ignored once files are being replaced, so none is
    // ever left half replaced, and once the outcome is known.
    void reject() override;

    QIcon m_hIcon;
    CImgProgress m_progress;
    QString m_url;
    QString m_version;
    QString m_zipPath;
    // The private temporary folder holding the package when the game's own could not; empty
    // otherwise.
    QString m_temporaryFolder;
    QString m_displayName;
    QString m_tag;
    QStringList m_updateList;
    std::atomic<bool> m_downloaded = false;

protected:
    bool OnInitDialog() override;

private:
    // Install-phase progress from the install thread (phase 1).
    void OnInstallProgress(int position, int phase);
    void downloadThread();
    void installThread();
    // On the UI thread, after a failure: says so (how much room the install needs, when that
    // is what failed), then ends the dialog with kFailed.
    void OnFailed(const QString& reason, quint64 neededBytes = 0);
    // Removes the package and all beside it, or, after a download cut short into the game's
    // own update folder, only what the next run fetches anew.
    void RemovePackage(bool keepWhatCame = false) const;

    std::function<std::optional<qint32>()> m_installedVersion;
    QString m_failure;
    // Written by the install thread, read once the dialog has ended.
    QString m_leftovers;
    // Written by the download thread, read once it has ended.
    DownloadFailure m_downloadFailure = DownloadFailure::None;
    std::thread m_downloadThread;
    std::thread m_installThread;
    // Tells the download to stop.
    std::atomic<bool> m_cancelled = false;
    // Moves on once: downloading, then installing or cancelled, then finished after an install.
    enum Phase { kDownloading, kInstalling, kCancelled, kFinished };
    std::atomic<int> m_phase = kDownloading;
    bool m_installShown = false;
};
