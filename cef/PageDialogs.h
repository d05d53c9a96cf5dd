#pragma once

#include <QString>

class QWidget;

// Internal to cef/: the runtime's own dialogs for a page's alert, confirm and prompt, modal to
// the page's window and titled as the runtime titles them on the players' systems, so that a
// window that looks for a page's leftover message box finds them.
inline constexpr char16_t kPageDialogTitle[] = u"来自网页的消息";

void ShowPageAlert(QWidget* page, const QString& message);
bool AskPageConfirm(QWidget* page, const QString& message);
// False when the player cancelled; `answer` holds the text otherwise.
bool AskPagePrompt(QWidget* page, const QString& message, const QString& proposal, QString* answer);
