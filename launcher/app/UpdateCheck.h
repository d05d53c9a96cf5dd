#pragma once

#include "HttpFetch.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class COraven3App;

// The publisher's values in a fetched remote configuration file, each cut to its buffer.
struct RemoteConfig {
    QString version;
    QString updateAddress;
};
RemoteConfig ReadRemoteConfig(const QString& path);

enum class RemoteConfigOutcome {
    Fetched,
    NoProgramFolder,  // nowhere to put the file while it is read
    FetchFailed,      // the request's result says why
};
struct RemoteConfigFetch {
    RemoteConfigOutcome outcome = RemoteConfigOutcome::FetchFailed;
    HttpResult request;
    RemoteConfig config;  // when fetched
};
// Fetches and reads the remote configuration. The file lies in the program folder only while
// it is read.
RemoteConfigFetch FetchRemoteConfigFile();

// Fetches the remote configuration into the application object's update address and remote
// version. `version` gets the remote version in the ANSI code page, at most
// kRemoteVersionBytes - 1 bytes.
bool FetchRemoteConfig(COraven3App& app, QByteArray& version);
inline constexpr qsizetype kRemoteVersionBytes = 64;

// True when the publisher names a version above the installed one, in a configuration whose
// values reach the updater whole.
bool CheckForUpdate(COraven3App& app);

// The updater gets its values as one line that is split again at blanks and quotes. True when
// each comes back as itself: a blank or a quote in one arrives as other or more values, which the
// updater refuses only after the launcher has ended, leaving the player with nothing running.
bool ReachesTheUpdaterWhole(const QStringList& values);

// How a failed start of the updater is put to the player.
struct UpdaterFailureUi {
    // The message box; returns the button pressed.
    std::function<int(const QString& text, const QString& caption, int type, const QString& button1Text,
                      const QString& button2Text)>
        showMessageBox;
    std::function<bool(const QString& address)> openInDefaultBrowser;
};

// Starts the updater with the package address, the remote version, the game's name and tag,
// and does not wait for it. On failure tells the player, offering the help page.
bool StartUpdater(COraven3App& app, const UpdaterFailureUi& ui);
