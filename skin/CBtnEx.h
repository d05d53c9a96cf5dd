#pragma once

#include "HoverTracking.h"
#include "ImageList.h"

#include <QAbstractButton>
#include <QRect>
#include <QRgb>

// A push button drawn from a four-frame strip (normal, hover, pressed, disabled), with
// optional centred text, over its parent's background.
class CBtnEx : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    explicit CBtnEx(QWidget* parent = nullptr);

    // The caller keeps `image`; the button keeps its own frames. Resizes to one frame when
    // asked; with `shapeFromImage` the button's shape is frame 0's non-black pixels.
    bool SetImage(const QImage& image, bool resizeToImage, bool shapeFromImage);
    void SetTextColour(QRgb colour) { m_textColour = colour; }
    void SetText(const QString& text);
    void SetToolTip(const QString& text);
    // Forgets the hover, so the next mouse move over the button starts a fresh one.
    void ResetTracking();

    const QString& buttonText() const { return m_text; }
    // Which frame a paint would draw now.
    int currentFrame() const;
    const QRect& rectAtLastImage() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tracking = 0;
    int m_hover = 0;
    QRect m_rect;
    QString m_text;
    QRgb m_textColour = 0;
    ImageList m_images;
    int m_pressed = 0;
    int m_hasTip = 0;
    QString m_tipText;
    HoverTracking m_hoverTracking{*this, m_tracking, m_hover};
};
