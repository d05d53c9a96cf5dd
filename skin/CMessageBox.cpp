/*
 * Builds and runs the skinned message box. RunMessageBox fills a CMessageBox's public fields and
 * runs it modally, and OnInitDialog, which runs before the first show, reads those fields to apply
 * the skin, size the box to the message and place one or two buttons. paintEvent draws the message
 * line by line over the base skin. ShowMessageBox loads the standard images and runs a box, unless
 * a test has set a next answer or an answerer, which it returns instead without building any box.
 */
#include "CMessageBox.h"

#include "SkinFont.h"
#include "SkinImage.h"
#include "platform/DialogResult.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// The empty template the box resizes: 316 × 183 dialog units.
constexpr int kTemplateWidth = 553;
constexpr int kTemplateHeight = 343;
constexpr int kTextTop = 55;
constexpr int kLineGap = 3;
constexpr int kButtonBottomGap = 30;

enum SkinId : unsigned { kBackground = 131, kCloseButton = 132, kDialogButton = 133 };

// A one-shot answer, used up by the next ShowMessageBox; it goes before g_answerer.
std::optional<int> g_nextAnswer;
MessageBoxAnswerer g_answerer;

}  // namespace

CMessageBox::CMessageBox(QWidget* owner) : CDlgEx(owner), m_btn1(this), m_btn2(this) {
    setFont(SkinFont());
    resize(kTemplateWidth, kTemplateHeight);
    m_btn1.hide();
    m_btn2.hide();
    // The first button ends the box with IDYES for MB_YESNO and IDOK for every other type, the
    // second with IDNO or IDCANCEL; done() makes exec() return that id.
    connect(&m_btn1, &CBtnEx::clicked, this, [this] { done(m_type == MB_YESNO ? IDYES : IDOK); });
    connect(&m_btn2, &CBtnEx::clicked, this, [this] { done(m_type == MB_YESNO ? IDNO : IDCANCEL); });
}

bool CMessageBox::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetCaptionLayout(30, 4, 0, 0, 0);
    SetSkin(m_bgImage, false, true, m_closeImage, {}, {}, {}, {});
    SetTitle(m_caption);

    // One line per newline plus one: "a\nb" gives 2, and a message ending in a newline also counts
    // its empty last line.
    m_lines = 1 + static_cast<int>(m_message.count(u'\n'));
    const QSize text = QFontMetrics(font()).size(0, m_message);
    // The button image is treated as a strip of four frames, so one button is a quarter of its
    // width.
    const int bw = m_btnImage1.width() / 4;
    const int bh = m_btnImage1.height();
    // At least 30 pixels of margin on each side of the text, and never narrower than both buttons
    // with 60 to spare: text 100 wide with 80-wide buttons gives 2×80+60 = 220.
    const int width = text.width() > 2 * bw + 60 ? text.width() + 60 : 2 * bw + 60;
    resize(width, kLineGap * m_lines + 90 + text.height() + bh);

    const int top = height() - kButtonBottomGap - bh;
    if (hasTwoButtons()) {
        const bool yesNo = m_type == MB_YESNO;
        // The pair is centred with a 20-pixel gap between them; an empty button text falls back to
        // the default label for the type.
        placeButton(m_btn1, width / 2 - 10 - bw, top, m_btnImage1, m_btnText1, yesNo ? "是" : "确定");
        placeButton(m_btn2, width / 2 + 10, top, m_btnImage2, m_btnText2, yesNo ? "否" : "取消");
    } else {
        placeButton(m_btn1, (width - bw) / 2, top, m_btnImage1, m_btnText1, "确定");
    }
    return true;
}

void CMessageBox::placeButton(CBtnEx& button, int left, int top, const QImage& image, const QString& text,
                              const QString& defaultText) {
    button.move(left, top);
    button.SetImage(image, true, false);
    button.SetText(text.isEmpty() ? defaultText : text);
    button.show();
}

void CMessageBox::paintEvent(QPaintEvent* event) {
    CDlgEx::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(QColor::fromRgb(m_textColour));
    const QSize text = QFontMetrics(font()).size(0, m_message);
    // The whole message is measured as one block, so each line gets an equal share of its height.
    const int lineHeight = text.height() / m_lines;
    QRect line((width() - text.width()) / 2, kTextTop, text.width(), lineHeight);
    const QStringList lines = m_message.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A trailing newline leaves an empty last piece: it counts in m_lines but is not drawn.
        if (i == lines.size() - 1 && lines[i].isEmpty() && i > 0) {
            break;
        }
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
        line.translate(0, lineHeight + kLineGap);
    }
}

int RunMessageBox(int, const QImage& background, const QImage& close, const QImage& buttonImage1,
                  const QImage& buttonImage2, QWidget* owner, const QString& text, const QString& caption,
                  int type, QRgb textColour, const QString& button1Text, const QString& button2Text) {
    CMessageBox box(owner);
    box.m_bgImage = background;
    box.m_closeImage = close;
    box.m_btnImage1 = buttonImage1;
    box.m_btnImage2 = buttonImage2;
    box.m_message = text;
    box.m_caption = caption;
    box.m_type = type;
    box.m_textColour = textColour;
    box.m_btnText1 = button1Text;
    box.m_btnText2 = button2Text;
    return box.exec();
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, int type,
                   const QString& button1Text, const QString& button2Text) {
    if (g_nextAnswer) {
        // exchange clears the answer before returning it, so it answers only one call.
        return std::exchange(g_nextAnswer, std::nullopt).value();
    }
    if (g_answerer) {
        return g_answerer(text, caption, type);
    }
    // The same image serves both buttons, and the text colour 0 draws black.
    const QImage button = LoadSkinImage(kDialogButton);
    return RunMessageBox(130, LoadSkinImage(kBackground), LoadSkinImage(kCloseButton), button, button, owner,
                         text, caption, type, 0, button1Text, button2Text);
}

void SetNextMessageBoxAnswer(std::optional<int> answer) {
    g_nextAnswer = answer;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    g_answerer = std::move(answerer);
}
