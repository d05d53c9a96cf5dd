/*
 * Runs a page's alert, confirm and prompt as modal Qt dialogs over the page's widget, all under
 * the same fixed title.
 */
#include "PageDialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace {

// A page's text is shown as it is, never read as markup.
int runBox(QWidget* page, const QString& message, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kPageDialogTitle), message, buttons, page);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

}  // namespace

void ShowPageAlert(QWidget* page, const QString& message) {
    runBox(page, message, QMessageBox::Ok);
}

bool AskPageConfirm(QWidget* page, const QString& message) {
    // Any result but OK, including closing the box, counts as a refusal.
    return runBox(page, message, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool AskPagePrompt(QWidget* page, const QString& message, const QString& proposal, QString* answer) {
    bool accepted = false;
    const QString text = QInputDialog::getText(page, QString::fromUtf16(kPageDialogTitle), message,
                                               QLineEdit::Normal, proposal, &accepted);
    // A null answer pointer is allowed; acceptance is still reported.
    if (accepted && answer) {
        *answer = text;
    }
    return accepted;
}
