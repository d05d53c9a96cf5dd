#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// A progress bar drawn from a trough image, which also sets its size, and a fill image
// revealed from both ends at once, so the fill's rounded caps show at any length.
class CImgProgress : public QWidget {
    Q_OBJECT
public:
    explicit CImgProgress(QWidget* parent = nullptr);

    // Keeps both images and takes the background's size. Meant to be called once: the
    // rectangles are added to what an earlier call left.
    bool SetImages(const QImage& background, const QImage& fill);

    // The position always lies in the range, as a progress control keeps it.
    void SetRange(int lo, int hi);
    // The previous position.
    int SetPos(int pos);
    int GetPos() const { return m_pos; }
    void GetRange(int& lo, int& hi) const;

    const QRect& outerRect() const { return m_outerRect; }
    const QRect& innerRect() const { return m_innerRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void coercePos();

    // Both with the key colour already transparent: every paint draws them that way.
    QImage m_bgImage;
    QImage m_fillImage;
    // Start empty at the origin, like rectangles of all zeros.
    QRect m_outerRect;
    QRect m_innerRect;
    int m_lo = 0;
    int m_hi = 100;
    int m_pos = 0;
};
