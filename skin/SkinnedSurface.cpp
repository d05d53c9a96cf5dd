/*
 * Paints a control's backdrop: a skinned parent repaints its own background under the control; any
 * other parent's window brush fills it.
 */
#include "SkinnedSurface.h"

#include <QPainter>
#include <QWidget>

void FillWithParentBackground(const QWidget& control, QPainter& painter) {
    QWidget* parent = control.parentWidget();
    auto* surface = dynamic_cast<SkinnedSurface*>(parent);
    if (!surface) {
        painter.fillRect(control.rect(), parent ? parent->palette().window() : control.palette().window());
        return;
    }
    painter.save();
    // Moves the origin to the parent's corner, as eraseBackground expects.
    painter.translate(-control.pos());
    surface->eraseBackground(painter);
    painter.restore();
}
