/*
 * Checks a favourite's name against the favourites folder, builds the shortcut text for the page's
 * address and writes it in the ANSI code page. The dialog explains a bad name and stays open; once
 * the name passes, it closes, then writes, and reports only a failed write, to its parent.
 * WriteInternetShortcut repeats the name check itself, so it refuses the same names when called on
 * its own.
 */
#include "CFavDlg.h"

#include "CMessageBox.h"
#include "Paths.h"
#include "platform/DialogResult.h"
#include "platform/codepage.h"
#include "platform/folders.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limits on the shortcut text, in UTF-16 units before conversion and in bytes after it, since one
// character may take more than one ANSI byte.
constexpr qsizetype kMaxTextChars = 2047;
constexpr qsizetype kMaxTextBytes = 2047;
constexpr int kMaxNameChars = 127;

bool isPlainFileName(const QString& name) {
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        // Control characters below 0x20 and the listed separators and wildcards are refused, so a
        // name such as "a/b" fails here.
        if (c.unicode() < 0x20 || kForbidden.contains(c)) {
            return false;
        }
    }
    return true;
}

QString shortcutPath(const QString& folder, const QString& name) {
    return folder + '/' + name + QStringLiteral(".url");
}

}  // namespace

QString InternetShortcutText(const QString& address) {
    return QStringLiteral(
               "[DEFAULT]\r\nBASEURL=%1\r\n[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n"
               "[InternetShortcut]\r\nURL=%1\r\nIDList=\r\n")
        .arg(address);
}

QString FavouriteNameProblem(const QString& folder, const QString& name) {
    if (name.trimmed().isEmpty() || !isPlainFileName(name)) {
        return QStringLiteral("收藏名称不能为空，也不能包含 \\ / : * ? \" < > | 等字符，请换一个名称。");
    }
    // The length check covers the whole path with its ".url" suffix, so a longer folder leaves
    // less room for the name.
    if (shortcutPath(folder, name).size() > kMaxPathChars) {
        return QStringLiteral("收藏名称太长，请换一个短一些的名称。");
    }
    return {};
}

bool WriteInternetShortcut(const QString& folder, const QString& name, const QString& address) {
    const QString text = InternetShortcutText(address);
    const QByteArray ansi = codepage::toAnsi(text);
    // The text is built and converted first so both length limits can be tested; an empty folder
    // writes nothing.
    if (folder.isEmpty() || text.size() > kMaxTextChars || ansi.size() > kMaxTextBytes ||
        !FavouriteNameProblem(folder, name).isEmpty()) {
        return false;
    }
    QFile file(shortcutPath(folder, name));
    // Truncate replaces a shortcut of the same name; a short write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ansi) == ansi.size();
}

CFavDlg::CFavDlg(QString name, QString address, QWidget* parent)
    : QDialog(parent), m_favName(std::move(name)), m_favUrl(std::move(address)) {
    setWindowTitle(QStringLiteral("添加收藏"));
    setWindowIcon(QIcon(QStringLiteral(":/skin/155.png")));
    m_nameEdit.setMaxLength(kMaxNameChars);
    m_nameEdit.setText(m_favName);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("收藏"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFavDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFavDlg::reject);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("收藏名称："), this));
    nameRow->addWidget(&m_nameEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("将该游戏添加到本地收藏夹，可通过IE直接打开游戏页"), this));
    layout->addLayout(nameRow);
    layout->addWidget(buttons);
}

void CFavDlg::accept() {
    const QString folder = folders::favorites();
    const QString name = m_nameEdit.text();
    const QString problem = FavouriteNameProblem(folder, name);
    if (!problem.isEmpty()) {
        ShowMessageBox(this, problem, windowTitle(), MB_OK);
        return;
    }
    // The dialog has ended before the write, so the failure message is parented to the dialog's
    // parent.
    QDialog::accept();
    if (!WriteInternetShortcut(folder, name, m_favUrl)) {
        ShowMessageBox(parentWidget(), QStringLiteral("收藏没有保存：收藏夹无法写入，或网页地址太长。"),
                       windowTitle(), MB_OK);
    }
}
