#pragma once

#include "StartMode.h"
#include "StartupServices.h"
#include "platform/ManualResetEvent.h"

#include <QString>
#include <QStringList>

#include <memory>

// The launcher's application object: runs the whole start-up of every launcher process on
// the main thread and either hands the process over to a window or ends it.
class COraven3App {
public:
    COraven3App(QStringList arguments, StartupServices services);

    // True only for the page process, whose frame then runs the event loop.
    bool InitInstance();
    // Releases what start-up acquired; runs in every role, whatever InitInstance returned.
    int ExitInstance();

    // Filled by the remote configuration of the update check.
    QString m_updateAddress;
    QString m_remoteVersion;
    // Set by a statistics sender once it has copied its address, and once it has sent it;
    // shared with the sender, which may outlive the process's use of them.
    std::shared_ptr<ManualResetEvent> m_hUrlCopied;
    std::shared_ptr<ManualResetEvent> m_hRequestDone;

private:
    bool runRole(StartMode mode);
    bool runBrowserRuntime(StartMode mode);
    void sendStatistic(StartupStatistic statistic);
    bool runNewGame();
    bool ownerHasGone() const;
    bool updateTakesOver(StartMode mode, const FeedResults& feeds);

    QStringList m_arguments;
    StartupServices m_services;
};
