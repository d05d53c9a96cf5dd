#include "CAddAccDlg.h"

#include "SkinImage.h"
#include "launcher/messages/MessageTable.h"
#include "platform/x11/WindowHandles.h"
#include "platform/x11/WindowMessages.h"

#include <QRect>
#include <QString>

namespace {

enum SkinId : unsigned { kDialogButton = 133, kBackground = 162 };

// Dialog 161 carries no usable positions, so the controls sit in the 280 × 140 background:
// the question below the 30-pixel caption, the two 80 × 30 buttons centred 20 apart beneath.
constexpr QRect kQuestionRect(14, 38, 252, 56);
constexpr QPoint kYesPos(50, 100);
constexpr QPoint kNoPos(150, 100);
constexpr int kQuestionLineSpacing = 5;

}  // namespace

CAddAccDlg::CAddAccDlg(QWidget* owner) : CDlgEx(owner), m_btnYes(this), m_btnNo(this), m_question(this) {
    m_btnYes.move(kYesPos);
    m_btnNo.move(kNoPos);
    m_question.setGeometry(kQuestionRect);
    m_btnYes.SetText(QStringLiteral("是"));
    m_btnNo.SetText(QStringLiteral("否"));
    m_question.SetText(
        QStringLiteral("在当前窗口新增标签页？\r\n点击\"是\"，在当前窗口登录(支持3个标签页)"
                       "；\r\n点击\"否\"，在新窗口中登录。"));
    connect(&m_btnYes, &CBtnEx::clicked, this, &CAddAccDlg::accept);
    connect(&m_btnNo, &CBtnEx::clicked, this, &CAddAccDlg::reject);
    // The answer is a signal first so that it can be watched without a display; the owner,
    // possibly busy in another part of the launcher, hears it later as a posted message.
    connect(this, &CAddAccDlg::answered, this, [this](int wParam) {
        PostMessage(HandleOf(parentWidget()), UM_ADD_ACCOUNT, static_cast<quint64>(wParam), 0);
    });
}

bool CAddAccDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetTitle(QStringLiteral("登录其他账号"));
    SetCaptionLayout(30, 3, 5, 1, 0);
    SetSkin(LoadSkinImage(kBackground), true, false, {}, {}, {}, {}, {});
    const QImage button = LoadSkinImage(kDialogButton);
    m_btnYes.SetImage(button, true, false);
    m_btnNo.SetImage(button, true, false);
    m_question.SetLineSpacing(kQuestionLineSpacing);
    return true;
}

void CAddAccDlg::accept() {
    answer(1);
}

void CAddAccDlg::reject() {
    answer(0);
}

void CAddAccDlg::answer(int wParam) {
    emit answered(wParam);
    hide();
}

void CAddAccDlg::changeEvent(QEvent* event) {
    CDlgEx::changeEvent(event);
    // Clicking elsewhere dismisses the question without answering it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        hide();
    }
}

void CAddAccDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
}
