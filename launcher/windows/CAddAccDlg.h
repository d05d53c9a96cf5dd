#pragma once

#include "CBtnEx.h"
#include "CDlgEx.h"
#include "CStaticEx.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

// Dialog 161, "登录其他账号": asks whether another account logs in as a new tab of the owner
// main window ("是") or in a new main window ("否"). Created once and hidden, never destroyed,
// between uses; clicking elsewhere hides it without an answer.
class CAddAccDlg : public CDlgEx {
    Q_OBJECT
public:
    // The owner is the main window that hears the answer as UM_ADD_ACCOUNT.
    explicit CAddAccDlg(QWidget* owner);

    CBtnEx m_btnYes;
    CBtnEx m_btnNo;
    CStaticEx m_question;

    // IDOK and IDCANCEL, whether from the buttons or the keyboard.
    void accept() override;
    void reject() override;

signals:
    // 1 for a new tab here, 0 for a new main window; the owner is posted the same value.
    void answered(int wParam);

protected:
    bool OnInitDialog() override;
    void changeEvent(QEvent* event) override;
    // The whole window is client area: it cannot be dragged by its caption.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void answer(int wParam);
};
