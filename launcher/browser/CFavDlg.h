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

    // "收藏": the dialog ends first, then the shortcut is written; nothing is reported.
    void accept() override;
};

// The shortcut's text for an address, as Internet Explorer writes it (CR LF lines).
QString InternetShortcutText(const QString& address);
// Writes the shortcut `name` + ".url" into `folder` in the ANSI code page. False, writing
// nothing, when the text or the path is too long or the name is no plain file name (a path
// separator, or a character file names may not hold, would put the file elsewhere or nowhere).
bool WriteInternetShortcut(const QString& folder, const QString& name, const QString& address);
