/*
 * Drives the add-to-favourites dialog through accept and reject inside a temporary home, then
 * checks the shortcut file left under Favorites. The fixture records each message box as "caption:
 * text" and answers it with 1, so tests can assert which notice appeared or that none did.
 * answer() fills in the name the way a player would, and saved() lists the folder afterwards.
 */
#include "CFavDlg.h"
#include "CMessageBox.h"
#include "TempHome.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The expected shortcut is seven CRLF-terminated lines with the address written twice, converted
// as a whole to the ANSI code page, so the non-ASCII address in the first test is compared in its
// converted bytes.
QByteArray expectedBytes(const QString& address) {
    return codepage::toAnsi(QStringLiteral("[DEFAULT]\r\nBASEURL=") + address +
                            QStringLiteral("\r\n[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n"
                                           "[InternetShortcut]\r\nURL=") +
                            address + QStringLiteral("\r\nIDList=\r\n"));
}

class Favourites : public testing::Test {
protected:
    Favourites() {
        SetMessageBoxAnswerer([this](const QString& text, const QString& caption, int) {
            m_boxes << caption + ": " + text;
            return 1;
        });
    }
    // Clears the answerer so that no later message box calls a lambda holding this destroyed
    // fixture.
    ~Favourites() override { SetMessageBoxAnswerer({}); }

    // The dialog as the player fills it in, confirmed with "收藏" or cancelled; whether it
    // is still open afterwards.
    bool answer(const QString& name, const QString& address, bool save) {
        CFavDlg dialog(QStringLiteral("提议的名字"), address, nullptr);
        EXPECT_EQ(dialog.m_nameEdit.text(), QStringLiteral("提议的名字"));
        dialog.show();
        dialog.m_nameEdit.setText(name);
        if (save) {
            dialog.accept();
        } else {
            dialog.reject();
        }
        // False means accept or reject closed the dialog; a refused name leaves it open.
        return dialog.isVisible();
    }
    QStringList saved() const {
        // Hidden files are listed too, so a refused name that still produced a hidden file would
        // fail the emptiness checks.
        return QDir(m_home.filePath("Favorites")).entryList(QDir::Files | QDir::Hidden);
    }

    TempHome m_home;
    QStringList m_boxes;
};

TEST_F(Favourites, SavesTheSevenLinesInTheAnsiCodePage) {
    const QString address = QStringLiteral("http://127.0.0.1:18401/game.htm?服=1");
    EXPECT_FALSE(answer(QStringLiteral("我的游戏"), address, true));
    EXPECT_TRUE(m_boxes.isEmpty());
    ASSERT_EQ(saved(), QStringList{QStringLiteral("我的游戏.url")});
    EXPECT_EQ(m_home.readFile(QStringLiteral("Favorites/我的游戏.url")), expectedBytes(address));
}

TEST_F(Favourites, ASecondSaveOfTheSameNameOverwrites) {
    answer("game", "http://a/", true);
    answer("game", "http://b/", true);
    EXPECT_EQ(saved(), QStringList{"game.url"});
    EXPECT_EQ(m_home.readFile("Favorites/game.url"), expectedBytes("http://b/"));
}

TEST_F(Favourites, ANameThatCannotMakeAFileIsExplainedAndTheDialogStaysOpen) {
    for (const char* name : {"", "   ", "../outside", "a/b", "a:b", "a*b", "a?b", "a|b", "a\"b"}) {
        SCOPED_TRACE(name);
        m_boxes.clear();
        EXPECT_TRUE(answer(QString::fromLatin1(name), "http://a/", true));
        ASSERT_EQ(m_boxes.size(), 1);
        EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("添加收藏: 收藏名称不能为空")))
            << m_boxes[0].toStdString();
    }
    EXPECT_TRUE(saved().isEmpty());
    // "../outside" would resolve into the home folder itself, so no file may appear there.
    EXPECT_FALSE(QFile::exists(m_home.filePath("outside.url")));
}

TEST_F(Favourites, CancelWritesNothingAndSaysNothing) {
    EXPECT_FALSE(answer("kept", "http://a/", false));
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(Favourites, ATextTooLongForItsBufferIsReportedAfterTheDialogEnded) {
    // The length problem is reported after the dialog has closed; a 909-character address fits,
    // where a 1009-character one does not.
    EXPECT_FALSE(answer("long", "http://a/" + QString(1000, 'x'), true));
    EXPECT_TRUE(saved().isEmpty());
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("添加收藏: 收藏没有保存")));
    EXPECT_FALSE(answer("fits", "http://a/" + QString(900, 'x'), true));
    EXPECT_EQ(saved(), QStringList{"fits.url"});
}

}  // namespace
