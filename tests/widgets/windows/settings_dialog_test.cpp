/*
 * Tests the hotkey settings dialog. Each test writes a hotkey file with three stored keys into a
 * temporary folder, opens the dialog on it over a plain owner widget, and answers every message
 * box by recording its text and returning 1. The parameterised test presses keys into one field,
 * checks what the field shows, confirms with OK, and reads back the value stored for that field.
 * Other tests cover how stored keys are shown, keys the dialog ignores, a conflict between two
 * fields, a file that cannot be written, and the hint shown when the platform is not X11.
 */
#include "CMessageBox.h"
#include "CSettingDlg.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Written with CRLF lines, so storedBytes() can prove that a refused confirmation left the file
// byte for byte. ShortKey=4,65 is shown in the boss field as "Shift  +  A".
const QByteArray kStored = "[vek]\r\nShortKey=4,65\r\nAltWndKey=2,9\r\nSndKey=2,81\r\n";

// The dialog over a stand-in main window, its hotkeys in a file of its own, every box it
// asks answered and recorded.
class SettingsDialog : public testing::Test {
protected:
    SettingsDialog() {
        // Each box's text is recorded, so a test can assert that no box appeared or which one did.
        SetMessageBoxAnswerer([this](const QString& text, const QString&, int) {
            boxes << text;
            return 1;
        });
        QFile file(hotkeyFile());
        file.open(QIODevice::WriteOnly);
        file.write(kStored);
    }
    // The answerer captures this, so it is cleared before the fixture is gone.
    ~SettingsDialog() override { SetMessageBoxAnswerer({}); }

    QString hotkeyFile() const { return m_folder.filePath("Statistic.ini"); }
    QByteArray storedBytes() const {
        QFile file(hotkeyFile());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QString stored(const ProfileKey& key) const { return settings::readSetting(hotkeyFile(), key); }

    CSettingDlg& open(const QString& file) {
        // Each call replaces any dialog opened earlier in the same test.
        m_dialog = std::make_unique<CSettingDlg>(&m_owner, file);
        m_dialog->show();
        m_dialog->activateWindow();
        // The wait makes key events reach the dialog. EXPECT rather than ASSERT, because
        // googletest's ASSERT macros only work in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
        return *m_dialog;
    }
    CSettingDlg& open() { return open(hotkeyFile()); }

    // Declared before the dialog, so it is destroyed after it. The dialog is deleted through
    // m_dialog before m_owner, its parent, is destroyed.
    QTemporaryDir m_folder;
    QWidget m_owner;
    std::unique_ptr<CSettingDlg> m_dialog;
    QStringList boxes;
};

// One key event sent to the focused field.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // A modifier held alone goes down and stays down.
    bool heldDown = false;
};

// One capture case: the field, the keys sent, the text the field must show, and the value stored
// after OK.
struct CaptureCase {
    const char* name;
    HotkeyField field;
    std::vector<Stroke> strokes;
    QString shown;
    // The stored value after confirming; null when the stored hotkey stays as it was.
    QString stored;
};

void PrintTo(const CaptureCase& row, std::ostream* out) {
    *out << row.name;
}

class KeyCapture : public SettingsDialog, public testing::WithParamInterface<CaptureCase> {
protected:
    // Sound leaves the switch and shares the return after it, so every value of the enum ends in a
    // return.
    QLineEdit& edit(HotkeyField field) {
        switch (field) {
            case HotkeyField::Boss:
                return m_dialog->m_editBoss;
            case HotkeyField::WindowSwitch:
                return m_dialog->m_editSwitch;
            case HotkeyField::Sound:
                break;
        }
        return m_dialog->m_editSound;
    }
};

const ProfileKey& keyOf(HotkeyField field) {
    switch (field) {
        case HotkeyField::Boss:
            return settings::program::kBossKey;
        case HotkeyField::WindowSwitch:
            return settings::program::kWindowSwitchKey;
        case HotkeyField::Sound:
            break;
    }
    return settings::program::kSoundKey;
}

// Keys pressed into one field: what it shows, with the caret after it, and what confirming
// then stores there.
TEST_P(KeyCapture, ShowsTheKeyAndStoresOnlyACompleteHotkey) {
    const CaptureCase& row = GetParam();
    open();
    QLineEdit& field = edit(row.field);
    field.setFocus();
    ASSERT_TRUE(field.hasFocus());
    // Read before any key, so a row with a null stored value can be checked against the file's own
    // value.
    const QString before = stored(keyOf(row.field));
    for (const Stroke& stroke : row.strokes) {
        // A held key gets keyPress only, so no release follows it.
        if (stroke.heldDown) {
            QTest::keyPress(&field, stroke.key, stroke.modifiers);
        } else {
            QTest::keyClick(&field, stroke.key, stroke.modifiers);
        }
    }
    EXPECT_EQ(field.text(), row.shown);
    // The caret must sit after the last character.
    EXPECT_EQ(field.cursorPosition(), field.text().size());
    EXPECT_TRUE(field.hasFocus()) << "no key moves on to another field";

    // OK must confirm without any box and close the dialog as accepted.
    QTest::mouseClick(&m_dialog->m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // Null means the stored value must not change.
    EXPECT_EQ(stored(keyOf(row.field)), row.stored.isNull() ? before : row.stored);
}

// Backspace, Delete and F12 turn a field off, storing "0,0", except that F12 in the switch field
// shows nothing and stores nothing. A modifier alone, an Alt-plus-letter, Tab in the boss field,
// or an unusable key after a captured one all leave the stored value as it was. The last complete
// key counts. The rows pair Alt with 1, Ctrl with 2, Shift with 4 and Ctrl+Alt with 3.
const CaptureCase kCaptures[] = {
    {"BackLeavesTheBossKeyOff", HotkeyField::Boss, {{Qt::Key_Backspace}}, "无", "0,0"},
    {"DelLeavesTheSwitchKeyOff", HotkeyField::WindowSwitch, {{Qt::Key_Delete}}, "无", "0,0"},
    {"F12LeavesTheSoundKeyOff", HotkeyField::Sound, {{Qt::Key_F12}}, "无", "0,0"},
    {"F12IsNoSwitchKey", HotkeyField::WindowSwitch, {{Qt::Key_F12}}, "", {}},
    {"CtrlAloneKeepsTheStoredKey",
     HotkeyField::Boss,
     {{Qt::Key_Control, Qt::NoModifier, true}},
     "Ctrl  +  ",
     {}},
    {"AltAloneKeepsTheStoredKey", HotkeyField::Sound, {{Qt::Key_Alt, Qt::NoModifier, true}}, "Alt  +  ", {}},
    // Alt goes down first and is shown; the letter with it is not taken.
    {"AltWithALetterIsNotCaptured", HotkeyField::Boss, {{Qt::Key_B, Qt::AltModifier}}, "Alt  +  ", {}},
    {"CtrlAltWithALetterIsCaptured",
     HotkeyField::Boss,
     {{Qt::Key_B, Qt::ControlModifier | Qt::AltModifier}},
     "Ctrl  +  Alt  +  B",
     "3,66"},
    {"F10Alone", HotkeyField::Sound, {{Qt::Key_F10}}, "F10", "0,121"},
    {"AltF10", HotkeyField::Boss, {{Qt::Key_F10, Qt::AltModifier}}, "Alt  +  F10", "1,121"},
    {"TheSwitchKeyMayBeTab",
     HotkeyField::WindowSwitch,
     {{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}},
     "Ctrl  +  Shift  +  Tab",
     "6,9"},
    {"TheBossKeyMayNotBeTab", HotkeyField::Boss, {{Qt::Key_Tab, Qt::ControlModifier}}, "Ctrl  +  ", {}},
    {"TheLastKeyCounts",
     HotkeyField::Boss,
     {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_F2, Qt::ShiftModifier}},
     "Shift  +  F2",
     "4,113"},
    {"AnUnusableKeyKeepsTheKeyBefore",
     HotkeyField::Sound,
     {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Pause, Qt::ControlModifier}},
     "Ctrl  +  ",
     {}},
    {"KeypadDigit", HotkeyField::Boss, {{Qt::Key_5, Qt::KeypadModifier}}, "Num 5", "0,101"},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyCapture, testing::ValuesIn(kCaptures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialog, ShowsTheStoredHotkeysAndTypesNothing) {
    CSettingDlg& dialog = open();
    EXPECT_EQ(dialog.m_editBoss.text(), "Shift  +  A");
    EXPECT_EQ(dialog.m_editSwitch.text(), "Ctrl  +  Tab");
    EXPECT_EQ(dialog.m_editSound.text(), "Ctrl  +  Q");
    dialog.m_editBoss.setFocus();
    // Typing "zz" leaves "Z": each key replaces the field's content with that key's name instead
    // of adding text.
    QTest::keyClicks(&dialog.m_editBoss, "zz");
    EXPECT_EQ(dialog.m_editBoss.text(), "Z") << "a key, not typed text";
}

// Esc and Enter neither cancel nor confirm, whatever has the keyboard.
TEST_F(SettingsDialog, EscAndEnterDoNothing) {
    CSettingDlg& dialog = open();
    // Tried once with a field focused and once with the dialog itself focused.
    for (QWidget* focus : std::initializer_list<QWidget*>{&dialog.m_editSound, &dialog}) {
        focus->setFocus();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(focus, key);
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    // The sound field still shows its stored key.
    EXPECT_EQ(dialog.m_editSound.text(), "Ctrl  +  Q");
}

TEST_F(SettingsDialog, TwoFieldsWithoutAKeyConflictAndNothingIsWritten) {
    CSettingDlg& dialog = open();
    for (QLineEdit* field : {&dialog.m_editBoss, &dialog.m_editSound}) {
        field->setFocus();
        // Backspace turns both fields off, so both would hold the same "0,0" value.
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    QTest::mouseClick(&dialog.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{"热键冲突，请重新设置不同热键值"});
    EXPECT_TRUE(dialog.isVisible());
    // The conflict box keeps the dialog open and leaves the file untouched; Cancel then closes it
    // without writing either.
    EXPECT_EQ(storedBytes(), kStored);

    QTest::mouseClick(&dialog.m_btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(storedBytes(), kStored);
}

// Telling the player beats closing as if the keys were saved.
TEST_F(SettingsDialog, AHotkeyFileThatCannotBeWrittenIsSaidAndKeepsTheDialog) {
    // The path lies below Statistic.ini, which is a file, so nothing can be written there.
    const QString unwritable = m_folder.filePath("Statistic.ini/below-a-file.ini");
    CSettingDlg& dialog = open(unwritable);
    dialog.m_editBoss.setFocus();
    QTest::keyClick(&dialog.m_editBoss, Qt::Key_F9);
    QTest::mouseClick(&dialog.m_btnOk, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{"热键保存失败，请确认程序所在文件夹可以写入"});
    EXPECT_TRUE(dialog.isVisible());
}

// Without an X11 display no program hears the keys typed elsewhere: the dialog says so.
TEST_F(SettingsDialog, SaysWhenTheDesktopKeepsItsKeysToItself) {
    // The widget tests run off screen on a platform other than xcb, which is what makes the hint
    // appear.
    ASSERT_NE(QGuiApplication::platformName(), "xcb") << "the widget tests run off screen";
    CSettingDlg& dialog = open();
    bool hinted = false;
    // Every CStaticEx child is searched, so the test does not depend on which label carries the
    // hint.
    for (const CStaticEx* label : dialog.findChildren<CStaticEx*>()) {
        hinted = hinted || (label->isVisible() && label->Text().contains("X11"));
    }
    EXPECT_TRUE(hinted);
}

}  // namespace
