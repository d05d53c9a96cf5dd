/*
 * Builds and runs the hotkey settings dialog. The constructor places three fixed groups,
 * OnInitDialog loads the stored hotkeys into them, and the event filter turns each key press into
 * a field's text while keeping that field's key code in a member beside it. Each Field ties an
 * edit, that key code and the field's kind, so capture and storage walk the same three entries in
 * boss, window-switch, sound order. Modifiers are never held separately: storeHotkeys reads them
 * back out of the shown text. Confirming checks the texts for conflicts, writes the complete ones
 * and posts the change to every main window found.
 */
#include "CSettingDlg.h"

#include "CMessageBox.h"
#include "KeyMessage.h"
#include "SkinImage.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"
#include "platform/keys.h"
#include "platform/x11/LowLevelKeyboard.h"
#include "platform/x11/WindowMessages.h"
#include "platform/x11/WindowQueries.h"
#include "settings.h"

#include <QKeyEvent>

namespace {

enum SkinId : unsigned { kBackground = 131, kCloseButton = 132, kDialogButton = 133 };

const QString kCaption = QStringLiteral("Vektra");

// Dialog 158 carries no usable positions: three groups one under the other below the 30-pixel
// caption, each with its prompt, its field and an example under the field, then the buttons.
constexpr int kWidth = 340;
constexpr int kGroupLeft = 14;
constexpr int kGroupTop = 40;
constexpr int kGroupPitch = 82;
constexpr QSize kGroupSize(312, 72);
constexpr QRect kLabelInGroup(14, 22, 110, 20);
constexpr QRect kEditInGroup(126, 20, 170, 24);
constexpr QRect kExampleInGroup(126, 48, 170, 16);
// Works out to 40 + 3 × 82 + 6 = 292, just below the third group, whose box ends at 204 + 72 =
// 276.
constexpr int kButtonsTop = kGroupTop + 3 * kGroupPitch + 6;
constexpr int kHintHeight = 20;
constexpr QPoint kOkPos(80, 0);
constexpr QPoint kCancelPos(180, 0);
constexpr int kBottomMargin = 14;
constexpr int kButtonHeight = 30;
constexpr QRgb kBlack = 0x000000;

const QString kGroupStyle = QStringLiteral(
    "QGroupBox { background: transparent; border: 1px solid #9DB5C8; margin-top: 8px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: black;"
    " background-color: rgb(231, 241, 247); }");

// Moves a group's box and its three controls as one unit, because the inner rectangles are
// relative to the box's corner. Index 1 puts the box at (14, 122) and its field at (140, 142).
void placeGroup(int index, QGroupBox& group, CStaticEx& label, QLineEdit& edit, CStaticEx& example) {
    const QPoint origin(kGroupLeft, kGroupTop + index * kGroupPitch);
    group.setGeometry(QRect(origin, kGroupSize));
    group.setStyleSheet(kGroupStyle);
    // The boxes are constructed after the controls they frame, so without lowering they would
    // stack above those controls and hide them.
    group.lower();
    label.setGeometry(kLabelInGroup.translated(origin));
    edit.setGeometry(kEditInGroup.translated(origin));
    example.setGeometry(kExampleInGroup.translated(origin));
    label.SetTextColour(kBlack);
    example.SetTextColour(kBlack);
}

// The field only ever shows what was captured: nothing typed, pasted or dropped reaches it.
void makeCaptureOnly(QLineEdit& edit) {
    // An input method would deliver composed text without the key presses that the filter
    // captures.
    edit.setAttribute(Qt::WA_InputMethodEnabled, false);
    edit.setContextMenuPolicy(Qt::NoContextMenu);
    edit.setAcceptDrops(false);
}

bool isEscOrEnter(int virtualKey) {
    return virtualKey == VK_ESCAPE || virtualKey == VK_RETURN;
}

}  // namespace

CSettingDlg::CSettingDlg(QWidget* owner, const QString& hotkeyFile)
    : CDlgEx(owner),
      m_editBoss(this),
      m_editSwitch(this),
      m_editSound(this),
      m_labelBoss(this),
      m_exampleBoss(this),
      m_labelSwitch(this),
      m_exampleSwitch(this),
      m_labelSound(this),
      m_exampleSound(this),
      m_btnOk(this),
      m_btnCancel(this),
      m_hotkeyFile(hotkeyFile),
      m_fields{{&m_editBoss, &m_bossKey, HotkeyField::Boss},
               {&m_editSwitch, &m_switchKey, HotkeyField::WindowSwitch},
               {&m_editSound, &m_soundKey, HotkeyField::Sound}},
      m_groupBoss(QStringLiteral("老板键设置"), this),
      m_groupSwitch(QStringLiteral("窗口切换键设置"), this),
      m_groupSound(QStringLiteral("声音键设置"), this),
      m_desktopKeysHint(this) {
    m_labelBoss.SetText(QStringLiteral("请输入老板键"));
    m_exampleBoss.SetText(QStringLiteral("例如: Ctrl + X"));
    m_labelSwitch.SetText(QStringLiteral("请输入窗口切换键"));
    m_exampleSwitch.SetText(QStringLiteral("例如: Ctrl + Tab"));
    m_labelSound.SetText(QStringLiteral("请输入声音键"));
    m_exampleSound.SetText(QStringLiteral("例如: Ctrl + Q"));
    placeGroup(0, m_groupBoss, m_labelBoss, m_editBoss, m_exampleBoss);
    placeGroup(1, m_groupSwitch, m_labelSwitch, m_editSwitch, m_exampleSwitch);
    placeGroup(2, m_groupSound, m_labelSound, m_editSound, m_exampleSound);
    for (const Field& field : m_fields) {
        makeCaptureOnly(*field.edit);
        // The fields, both buttons and the dialog itself all pass key presses through eventFilter,
        // so none reaches the default handling unless captureKey returns false.
        field.edit->installEventFilter(this);
    }
    m_btnOk.installEventFilter(this);
    m_btnCancel.installEventFilter(this);
    installEventFilter(this);

    // Without a desktop keyboard, the hint takes the 20 pixels above the buttons. This moves the
    // buttons from 292 to 312 and the height from 336 to 356.
    int buttonsTop = kButtonsTop;
    if (!DesktopKeyboardAvailable()) {
        m_desktopKeysHint.SetText(QStringLiteral("当前桌面不是X11会话，老板键和声音键无法使用"));
        m_desktopKeysHint.SetTextColour(0xC0392B);
        m_desktopKeysHint.setGeometry(kGroupLeft, kButtonsTop - 4, kGroupSize.width(), kHintHeight);
        buttonsTop += kHintHeight;
    } else {
        m_desktopKeysHint.hide();
    }
    m_btnOk.move(kOkPos + QPoint(0, buttonsTop));
    m_btnCancel.move(kCancelPos + QPoint(0, buttonsTop));
    m_btnOk.SetText(QStringLiteral("确定"));
    m_btnCancel.SetText(QStringLiteral("取消"));
    connect(&m_btnOk, &CBtnEx::clicked, this, &CSettingDlg::accept);
    connect(&m_btnCancel, &CBtnEx::clicked, this, &CSettingDlg::reject);
    resize(kWidth, buttonsTop + kButtonHeight + kBottomMargin);
}

bool CSettingDlg::OnInitDialog() {
    CDlgEx::OnInitDialog();
    SetCaptionLayout(30, 4, 0, 0, 0);
    SetTitle(QStringLiteral("设置"));
    SetSkin(LoadSkinImage(kBackground), false, true, LoadSkinImage(kCloseButton), {}, {}, {}, {});
    const QImage button = LoadSkinImage(kDialogButton);
    m_btnOk.SetImage(button, true, false);
    m_btnCancel.SetImage(button, true, false);

    // Only the key code goes into heldKey; the modifiers survive only in the shown text, from
    // which storeHotkeys reads them back.
    const Hotkeys stored = ReadHotkeys(m_hotkeyFile);
    const Hotkey hotkeys[] = {stored.boss, stored.windowSwitch, stored.sound};
    // Relies on m_fields being in the same boss, window-switch, sound order as this array.
    for (int i = 0; i < 3; ++i) {
        *m_fields[i].heldKey = hotkeys[i].virtualKey;
        m_fields[i].edit->setText(HotkeyText(hotkeys[i]));
    }
    return true;
}

CSettingDlg::Field* CSettingDlg::focusedField() {
    for (Field& field : m_fields) {
        if (field.edit->hasFocus()) {
            return &field;
        }
    }
    return nullptr;
}

bool CSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Every key press is decided by captureKey rather than CDlgEx, whichever filtered widget
        // it came to; false lets it through.
        return captureKey(*static_cast<const QKeyEvent*>(event));
    }
    if (event->type() == QEvent::ShortcutOverride && focusedField()) {
        // A field takes every key, so no shortcut of the windows behind the dialog fires.
        event->accept();
        return true;
    }
    return CDlgEx::eventFilter(watched, event);
}

bool CSettingDlg::captureKey(const QKeyEvent& event) {
    const KeyMessage key = KeyDownMessage(event);
    if (!IsCapturedKeyMessage(key.message, key.virtualKey)) {
        // Alt with another key: the field keeps what it shows, as a menu key would leave it.
        return focusedField() != nullptr;
    }
    // Neither cancels nor confirms: the buttons do.
    if (isEscOrEnter(key.virtualKey)) {
        // Swallowed whichever filtered widget has focus, field or button.
        return true;
    }
    Field* field = focusedField();
    if (!field) {
        // Keys on a button or the dialog itself pass on unchanged.
        return false;
    }
    // A key the field refuses returns the old held key with only the modifier prefix. For example,
    // Ctrl and then a refused key shows "Ctrl  +  " and keeps the previous code until a usable key
    // arrives.
    const CapturedKey captured = CaptureKey(field->kind, key.virtualKey, key.modifiers, *field->heldKey);
    *field->heldKey = captured.virtualKey;
    field->edit->setText(captured.text);
    // Keeps the caret after the captured text.
    field->edit->setCursorPosition(static_cast<int>(captured.text.size()));
    return true;
}

void CSettingDlg::accept() {
    // The shown texts are compared, so two fields both showing "无", or both left at the same bare
    // prefix, also count as a conflict.
    if (HotkeyTextsConflict(m_editBoss.text(), m_editSwitch.text(), m_editSound.text())) {
        ShowMessageBox(this, QStringLiteral("热键冲突，请重新设置不同热键值"), kCaption, MB_OK);
        return;
    }
    // Storing comes before the broadcast, and the broadcast goes out even on failure, since
    // storeHotkeys tries every key and may have written some of them.
    const bool stored = storeHotkeys();
    // Every launcher running now reloads, including this one's main window.
    for (WindowHandle mainWindow : FindWindows(QByteArrayLiteral("#32770"), kCaption, 10)) {
        PostMessage(mainWindow, UM_HOTKEYS_CHANGED, 0, 0);
    }
    if (!stored) {
        ShowMessageBox(this, QStringLiteral("热键保存失败，请确认程序所在文件夹可以写入"), kCaption, MB_OK);
        return;
    }
    // Closes only when every complete field was written.
    CDlgEx::accept();
}

bool CSettingDlg::storeHotkeys() {
    const ProfileKey* keys[] = {&settings::program::kBossKey, &settings::program::kWindowSwitchKey,
                                &settings::program::kSoundKey};
    bool allStored = true;
    for (int i = 0; i < 3; ++i) {
        const std::optional<Hotkey> hotkey = HotkeyOfText(m_fields[i].edit->text(), *m_fields[i].heldKey);
        // An incomplete field (empty, or ending in a space as a bare prefix does) is skipped and
        // does not count as a failure, so its stored value stays as it was.
        if (!hotkey) {
            continue;
        }
        // Written as "modifiers,code", the form ParseHotkey reads; Ctrl (2) with key code 88
        // becomes "2,88".
        const QString value = QStringLiteral("%1,%2").arg(hotkey->modifiers).arg(hotkey->virtualKey);
        // The write is evaluated before allStored, so one failure does not stop later keys from
        // being written. With no file name nothing is written and the result is false.
        allStored =
            !m_hotkeyFile.isEmpty() && settings::writeSetting(m_hotkeyFile, *keys[i], value) && allStored;
    }
    return allStored;
}
