#pragma once

#include "CStaticEx.h"

#include <QImage>
#include <Qt>

// A static that shows a picture stretched over the whole control, under its text.
class PictureStatic : public CStaticEx {
    Q_OBJECT
public:
    using CStaticEx::CStaticEx;

    // A null picture shows the parent's background. `scaling` FastTransformation keeps every
    // pixel one of the picture's own colours, so that key-colour areas stay exactly that.
    void SetPicture(const QImage& picture, Qt::TransformationMode scaling);
    const QImage& Picture() const { return m_picture; }

protected:
    void DrawContent(QPainter& painter) override;

private:
    QImage m_picture;
    Qt::TransformationMode m_scaling = Qt::SmoothTransformation;
};
