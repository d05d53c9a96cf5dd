#include "KeyEchoEdit.h"

#include "Output.h"
#include "platform/keys.h"
#include "platform/x11/KeyEvents.h"
#include "platform/x11/LowLevelKeyboard.h"

#include <QKeyEvent>

KeyEchoEdit::KeyEchoEdit() {
    connect(this, &QLineEdit::textChanged, [](const QString& text) { printLine("text " + text); });
}

// Here rather than in keyPressEvent: Tab never gets that far.
bool KeyEchoEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        printLine(QStringLiteral("%1 %2 0x%3 %4 %5")
                      .arg(event->type() == QEvent::KeyRelease ? "release" : "press")
                      .arg(VirtualKeyFromKeyEvent(key))
                      .arg(KeyMessageLParamFromKeyEvent(key), 0, 16)
                      .arg(ModifierSetFromQt(key.modifiers()))
                      .arg(CurrentModifiers()));
    }
    return QLineEdit::event(event);
}
