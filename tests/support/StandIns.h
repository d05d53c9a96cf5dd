#pragma once

#include <QByteArray>
#include <QString>

// Small programs that stand in for others a test cannot run here, and what they leave behind.

// Writes an executable shell script: "#!/bin/sh", a line end, then `body`.
bool WriteScript(const QString& path, const QByteArray& body);

// The text a stand-in wrote to `path`, once it ends in a line end; empty when none came in time.
QString AwaitRecord(const QString& path, int timeoutMs = 10000);

// The player's browser: an "xdg-open" first on PATH, in `folder`, that writes the address it is
// given to record(). PATH is put back on destruction.
class StandInBrowser {
public:
    explicit StandInBrowser(const QString& folder);
    ~StandInBrowser();
    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    bool ready() const { return m_ready; }
    QString record() const { return m_folder + QStringLiteral("/opened-address"); }

private:
    QString m_folder;
    QByteArray m_savedPath;
    bool m_ready = false;
};
