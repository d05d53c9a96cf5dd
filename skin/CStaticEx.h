#pragma once

#include "HoverTracking.h"
#include "ImageList.h"

#include <QFont>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// A static text or link in the skin's font over its parent's background, with an optional
// hover colour, underline and an image beside the text, wrapped by hand character by character.
class CStaticEx : public QWidget {
    Q_OBJECT
public:
    // Window styles the text honours, with the values the dialog templates carry.
    static constexpr int SS_LEFT = 0;
    static constexpr int SS_CENTER = 0x1;
    static constexpr int SS_RIGHT = 0x2;
    static constexpr int SS_CENTERIMAGE = 0x200;
    static constexpr int SS_ENDELLIPSIS = 0x4000;
    static constexpr int SS_PATHELLIPSIS = 0x8000;

    explicit CStaticEx(QWidget* parent = nullptr);

    // Shows the new text at once.
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    void SetTextColour(QRgb colour) { m_textColour = colour; }
    // Only read when the font is built on the first paint; −1 keeps the normal weight.
    void SetWeight(int weight) { m_weight = weight; }
    void SetLineSpacing(int spacing) { m_lineSpacing = spacing; }
    void SetHoverColour(QRgb colour);
    // A link shows the hand cursor and emits clicked(); the underline is read like the weight.
    void SetLink(bool link, bool underline);
    // Frame 0 of a strip of `frameCount` frames is shown beside the text. False for a null
    // image or no frames; the side is remembered either way.
    bool SetImage(const QImage& image, bool imageRight, unsigned frameCount);
    void SetStyle(int style) { m_style = style; }
    // The control's width that shows `text` whole on one line beside its image, in the font the
    // control draws with.
    int SingleLineWidth(const QString& text) const;

signals:
    void clicked();

protected:
    // Draws the text into the control's off-screen image, growing the control when the
    // wrapped lines need more height.
    virtual void DrawContent(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont textFont() const;

    QString m_text;
    int m_weight = -1;
    int m_link = 0;
    int m_underline = 0;
    std::optional<QFont> m_font;
    QRgb m_textColour = 0;
    QRgb m_hoverColour = 0;
    int m_lineSpacing = 3;
    int m_useHoverColour = 0;
    int m_hover = 0;
    int m_tracking = 0;
    ImageList m_images;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_imageRight = 0;
    int m_style = SS_LEFT;
    HoverTracking m_hoverTracking{*this, m_tracking, m_hover};
};
