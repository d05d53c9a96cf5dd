#pragma once

#include <QWebEngineView>

class BrowserImpl;

// Internal to cef/: the widget of one browser. Its context menu is offered to the client
// before it opens.
class CefView : public QWebEngineView {
    Q_OBJECT
public:
    explicit CefView(QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
