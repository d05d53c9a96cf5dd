#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

// Dialog 159, "添加收藏": saves a page as an Internet Shortcut in the player's favourites, named
// as the player types it. A plain dialog, not skinned.
class CFavDlg : public QDialog {
    Q_OBJECT
public:
    CFavDlg(QString name, QString address, QWidget* parent);

    QString m_favName;
    QString m_favUrl;
    // Edit 1018.
    QLineEdit m_nameEdit;

    // "收藏": a name that cannot make a file is explained and the dialog stays for another;
    // otherwise the dialog ends, then the shortcut is written, and only a failure is reported.
    void accept() override;
};

// Why `name` cannot make a shortcut file in `folder`; empty when it can. Names that are empty
// after trimming, hold a character file names may not hold, or make too long a path cannot.
QString FavouriteNameProblem(const QString& folder, const QString& name);

// The shortcut's text for an address, as Internet Explorer writes it (CR LF lines).
QString InternetShortcutText(const QString& address);
// Writes the shortcut `name` + ".url" into `folder` in the ANSI code page. False, writing
// nothing, when the text is too long or the name has a problem (a path separator, or a
// character file names may not hold, would put the file elsewhere or nowhere).
bool WriteInternetShortcut(const QString& folder, const QString& name, const QString& address);
