#pragma once

#include <QLineEdit>

// A line edit that reports every key event it receives as the launcher would see it
// ("press|release <virtual key> <lParam> <modifier set> <CurrentModifiers()>"), and its text
// whenever that changes ("text <text>").
class KeyEchoEdit : public QLineEdit {
public:
    KeyEchoEdit();

protected:
    bool event(QEvent* event) override;
};
