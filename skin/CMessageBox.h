#pragma once

#include "CBtnEx.h"
#include "CDlgEx.h"
#include "platform/DialogResult.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// The launcher's only message box: a skinned dialog sized to its text, with one or two
// image buttons, as its MessageBoxType says; a type it does not know offers "确定" (IDOK).
// Closing it ends it with IDCANCEL whatever the type.
class CMessageBox : public CDlgEx {
    Q_OBJECT
public:
    static constexpr int kFirstButtonCommand = 5000;
    static constexpr int kSecondButtonCommand = 5001;

    explicit CMessageBox(QWidget* owner);

    QImage m_bgImage;
    QImage m_closeImage;
    QImage m_btnImage1;
    QImage m_btnImage2;
    QString m_message;
    QString m_caption;
    int m_type = MB_OK;
    int m_lines = 1;
    QRgb m_textColour = 0;
    QString m_btnText1;
    QString m_btnText2;
    CBtnEx m_btn1;
    CBtnEx m_btn2;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasTwoButtons() const { return m_type == MB_YESNO || m_type == MB_OKCANCEL; }
    void placeButton(CBtnEx& button, int left, int top, const QImage& image, const QString& text,
                     const QString& defaultText);
};

// Builds a box from the given images and runs it modally; the button that ended it.
int RunMessageBox(int dialogId, const QImage& background, const QImage& close, const QImage& buttonImage1,
                  const QImage& buttonImage2, QWidget* owner, const QString& text, const QString& caption,
                  int type, QRgb textColour, const QString& button1Text, const QString& button2Text);

// The launcher's message box with its standard skin; `owner` may be null.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, int type,
                   const QString& button1Text = {}, const QString& button2Text = {});

// Tests answer the next ShowMessageBox without showing it; nullopt shows boxes again.
void SetNextMessageBoxAnswer(std::optional<int> answer);
// Tests answer every ShowMessageBox while this is set, seeing what each one asks; an empty
// function shows boxes again. A next answer set above goes first.
using MessageBoxAnswerer = std::function<int(const QString& text, const QString& caption, int type)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
