/*
 * Paints the stored picture stretched to the control's size, then lets CStaticEx draw its content
 * over it.
 */
#include "PictureStatic.h"

#include <QPainter>

void PictureStatic::SetPicture(const QImage& picture, Qt::TransformationMode scaling) {
    m_picture = picture;
    m_scaling = scaling;
    update();
}

void PictureStatic::DrawContent(QPainter& painter) {
    if (!m_picture.isNull()) {
        // Scaling happens only when the sizes differ, on every paint.
        painter.drawImage(0, 0,
                          m_picture.size() == size()
                              ? m_picture
                              : m_picture.scaled(size(), Qt::IgnoreAspectRatio, m_scaling));
    }
    CStaticEx::DrawContent(painter);
}
