#pragma once

#include "HitTest.h"
#include "SkinnedSurface.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include <memory>

class CBtnEx;

// The skinned base of every window: borderless, drawn from a background image (nine-slice
// or plain), up to three caption buttons, an optional overlay, the small icon and the title
// in the caption band, cut corners, dragging by the caption, resizing by the borders and a
// maximise toggle that fills the work area.
class CDlgEx : public QDialog, public SkinnedSurface {
    Q_OBJECT
public:
    static constexpr int kCloseCommand = 50000;
    static constexpr int kMinimizeCommand = 50001;
    static constexpr int kMaximizeCommand = 50002;

    explicit CDlgEx(QWidget* parent = nullptr);
    ~CDlgEx() override;

    // Runs the initialisation now, as creating a dialog does, so a window can be sized and
    // placed before it is first shown; the first show otherwise runs it.
    void Create();

    void SetCaptionLayout(int captionHeight, int border, int btnRightMargin, int btnTop, int btnGap);
    // Any image may be null; a null button image leaves that button as it was.
    bool SetSkin(const QImage& background, bool resizeToImage, bool nineSlice, const QImage& closeImage,
                 const QImage& overlayImage, const QImage& minimizeImage, const QImage& maximizeImage,
                 const QImage& restoreImage);
    void SetResizable(bool resizable) { m_resizable = resizable; }
    void SetTitleWeight(int weight) { m_titleWeight = weight; }
    void SetTitle(const QString& text);
    void InvalidateCaptionButtons();

    // The caption buttons' actions.
    virtual void OnCloseButton();
    virtual void OnMinimizeButton();
    // Switches between the maximised size and the remembered rectangle; the new state.
    virtual bool ToggleMaximize();
    virtual void UpdateMaximizeButton(bool maximised);

    // A dialog ends with the id of the button that ended it: Esc and closing give IDCANCEL.
    void accept() override;
    void reject() override;

    // Where a point in client coordinates lies (caption, a border grip, or client).
    int hitTest(QPoint point) const;

    // The whole skin and caption contents, as window-sized painting.
    void eraseBackground(QPainter& painter) override;

    CBtnEx* closeButton() const { return m_btnClose.get(); }
    CBtnEx* minimizeButton() const { return m_btnMin.get(); }
    CBtnEx* maximizeButton() const { return m_btnMax.get(); }
    bool isMaximised() const { return m_maximised; }
    const QRect& restoreRect() const { return m_restoreRect; }

protected:
    // Derived windows configure the skin here, after calling the base. Runs before first show.
    virtual bool OnInitDialog();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    int m_maximised = 0;
    std::unique_ptr<CBtnEx> m_btnClose;
    std::unique_ptr<CBtnEx> m_btnMin;
    std::unique_ptr<CBtnEx> m_btnMax;
    int m_captionHeight = -1;
    int m_btnRightMargin = 5;
    int m_btnTop = 1;
    int m_btnGap = 0;
    int m_border = 3;
    QRgb m_titleColour = 0xFFFFFF;
    int m_titleWeight = 400;
    QImage m_bgImage;
    QImage m_overlayImage;
    int m_maxWidth = 1440;
    int m_maxHeight = 900;
    QRect m_restoreRect;
    QImage m_maxImage;
    QImage m_restoreImage;
    int m_resizable = 0;
    int m_nineSlice = 0;

private:
    std::unique_ptr<CBtnEx> createCaptionButton(const QImage& image, int right, int command,
                                                const QString& tip);
    void applyCornerRegion();
    void anchorCaptionButtons(int clientWidth);
    const QImage& skinImage();
    QRect workArea() const;
    int titleLeft() const;
    QRect rectOnScreen() const;

    bool m_initialised = false;
    // The rendered skin at the current size; rebuilt only when something it shows changes.
    QImage m_skinCache;
    bool m_skinDirty = true;
    // A press on the caption or a border (its hit code), and the drag it became once the
    // pointer moved: its end is remembered.
    int m_dragHit = HTCLIENT;
    bool m_dragStarted = false;
    bool m_dragByHand = false;
    QPoint m_pressPosition;
    QPoint m_dragOffset;
};
