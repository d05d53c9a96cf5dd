#pragma once

#include "CBtnEx.h"
#include "CDlgEx.h"
#include "CStaticEx.h"
#include "HotkeyCapture.h"

#include <QGroupBox>
#include <QLineEdit>

// Dialog 158, "设置": the three hotkeys, each captured from the keyboard into its field. On
// confirm the complete ones are stored and every running launcher's main window is told.
class CSettingDlg : public CDlgEx {
    Q_OBJECT
public:
    // The hotkeys live in `hotkeyFile`, the program folder's statistics file in the launcher.
    CSettingDlg(QWidget* owner, const QString& hotkeyFile);

    QLineEdit m_editBoss;
    QLineEdit m_editSwitch;
    QLineEdit m_editSound;
    qint32 m_bossKey = 0;
    qint32 m_switchKey = 0;
    qint32 m_soundKey = 0;
    CStaticEx m_labelBoss;
    CStaticEx m_exampleBoss;
    CStaticEx m_labelSwitch;
    CStaticEx m_exampleSwitch;
    CStaticEx m_labelSound;
    CStaticEx m_exampleSound;
    CBtnEx m_btnOk;
    CBtnEx m_btnCancel;

    // Stores the hotkeys unless two conflict, then tells every main window.
    void accept() override;

protected:
    bool OnInitDialog() override;
    // The keys typed anywhere in the dialog, as its message filter sees them first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QLineEdit* edit;
        qint32* heldKey;
        HotkeyField kind;
    };
    Field* focusedField();
    bool captureKey(const QKeyEvent& event);
    bool storeHotkeys();

    QString m_hotkeyFile;
    Field m_fields[3];
    QGroupBox m_groupBoss;
    QGroupBox m_groupSwitch;
    QGroupBox m_groupSound;
    // Shown where this desktop lets no program hear the keys typed into other windows.
    CStaticEx m_desktopKeysHint;
};
