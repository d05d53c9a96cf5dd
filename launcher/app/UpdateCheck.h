#pragma once

#include "HttpFetch.h"
#include "UpdateRecord.h"
#include "UpdaterArguments.h"

#include <QByteArray>
#include <QDateTime>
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

// True when the publisher names a version above the installed one and the updater can take
// it over now: its values are ones the updater takes (the launcher would otherwise end for an
// updater that refuses them), the same announcement has not failed here lately (the player
// would otherwise go round that failure at every start), and no updater for the game runs.
bool CheckForUpdate(COraven3App& app);
// The same, with the player's update record and the time it is read at.
bool CheckForUpdate(COraven3App& app, const UpdateRecord& record, const QDateTime& now);

// The four values handed to the updater: the update address, the remote version, the game's
// display name and tag.
UpdaterArguments UpdaterValues(const COraven3App& app);
// The player's record of failed updates for this program folder.
UpdateRecord LauncherUpdateRecord();

// How a failed start of the updater is put to the player.
struct UpdaterFailureUi {
    // The message box; returns the button pressed.
    std::function<int(const QString& text, const QString& caption, int type, const QString& button1Text,
                      const QString& button2Text)>
        showMessageBox;
    std::function<bool(const QString& address)> openInDefaultBrowser;
};

// Starts the updater with the package address, the remote version, the game's name and tag,
// and does not wait for it. On failure tells the player, offering the help page, and keeps
// the failure in the player's update record, so that the next start goes on without asking.
bool StartUpdater(COraven3App& app, const UpdaterFailureUi& ui);

// Finishes or undoes an install an updater was cut short in, in this program folder, unless an
// updater for the game runs (it does the same first). True when files changed: the process
// then runs files of another version than it started from.
bool RecoverInterruptedUpdate();
