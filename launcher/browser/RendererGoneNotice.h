#pragma once

#include <QLabel>

#include <functional>

// What a page's area shows once the launcher has stopped loading a page whose render process
// keeps ending: a text on the window body's colour, over whatever the engine left there, and a
// link that loads the page again. It covers the browser's window and follows its size.
class RendererGoneNotice : public QLabel {
    Q_OBJECT
public:
    // `text` is rich text whose one link retries.
    RendererGoneNotice(QWidget* browserWindow, const QString& text, std::function<void()> retry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
