#pragma once

#include <QImage>
#include <QList>
#include <QSize>

class QPainter;
class QPoint;
class QRect;

// Equal frames cut from a horizontal strip, masked with the key colour, drawn by index.
class ImageList {
public:
    ImageList() = default;
    // Frames of (strip width / count) × strip height; an empty or too narrow strip gives none.
    ImageList(const QImage& strip, int frameCount);

    bool isEmpty() const { return m_frames.isEmpty(); }
    int count() const { return static_cast<int>(m_frames.size()); }
    QSize frameSize() const { return m_frameSize; }
    // The frame with its key-colour pixels transparent.
    const QImage& frame(int index) const { return m_frames.at(index); }

    // Key colour transparent; stretched (nearest pixel, so the key never bleeds) when the
    // target differs from the frame size.
    void draw(QPainter& painter, int index, const QRect& target) const;

private:
    QList<QImage> m_frames;
    QSize m_frameSize;
};
