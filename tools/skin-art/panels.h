#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

// Window and notice backgrounds: a caption band over a body, framed, corners rounded.
// Everything varies only from row to row away from the corners, so the same drawing serves
// a nine-sliced window (band tiled across, body stretched) and a picture shown as it is.
struct PanelLook {
    int captionHeight;  // its last row is the accent line
    int stripeRows;     // solid rows at the top of the band
    QRgb stripe;
    QRgb captionTop;
    QRgb captionBottom;
    QRgb accent;
    bool framedCaption;  // a light band needs the border to stand off the desktop
    QRgb bodyTop;
    QRgb bodyBottom;
    QRgb border;
};

PanelLook dialogLook();
PanelLook mainWindowLook();
PanelLook noticeLook();

QImage framedPanel(QSize size, const PanelLook& look);

// The updater's bar. The fill carries its own edges blended over the trough, because it is
// always drawn onto it and the pair must read as one inset control.
QImage progressTrough(QSize size);
QImage progressFill(QSize size);
