#include "CFavDlg.h"
#include "TempHome.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray expectedBytes(const QString& address) {
    return codepage::toAnsi(QStringLiteral("[DEFAULT]\r\nBASEURL=") + address +
                            QStringLiteral("\r\n[{000214A0-0000-0000-C000-000000000046}]\r\n=19,2\r\n"
                                           "[InternetShortcut]\r\nURL=") +
                            address + QStringLiteral("\r\nIDList=\r\n"));
}

class Favourites : public testing::Test {
protected:
    // The dialog as the player fills it in, confirmed with "收藏" or cancelled.
    void answer(const QString& name, const QString& address, bool save) {
        CFavDlg dialog(QStringLiteral("提议的名字"), address, nullptr);
        EXPECT_EQ(dialog.m_nameEdit.text(), QStringLiteral("提议的名字"));
        dialog.show();
        dialog.m_nameEdit.setText(name);
        if (save) {
            dialog.accept();
        } else {
            dialog.reject();
        }
        EXPECT_FALSE(dialog.isVisible());
    }
    QStringList saved() const {
        return QDir(m_home.filePath("Favorites")).entryList(QDir::Files | QDir::Hidden);
    }

    TempHome m_home;
};

TEST_F(Favourites, SavesTheSevenLinesInTheAnsiCodePage) {
    const QString address = QStringLiteral("http://127.0.0.1:18401/game.htm?服=1");
    answer(QStringLiteral("我的游戏"), address, true);
    ASSERT_EQ(saved(), QStringList{QStringLiteral("我的游戏.url")});
    EXPECT_EQ(m_home.readFile(QStringLiteral("Favorites/我的游戏.url")), expectedBytes(address));
}

TEST_F(Favourites, AnEmptyNameIsTheFileDotUrlAndASecondSaveOverwrites) {
    answer(QString(), "http://a/", true);
    answer(QString(), "http://b/", true);
    EXPECT_EQ(saved(), QStringList{".url"});
    EXPECT_EQ(m_home.readFile("Favorites/.url"), expectedBytes("http://b/"));
}

TEST_F(Favourites, CancelOrANameThatIsNoFileNameWritesNothing) {
    answer("kept", "http://a/", false);
    for (const char* name : {"../outside", "a/b", "a:b", "a*b", "a?b"}) {
        answer(QString::fromLatin1(name), "http://a/", true);
    }
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_FALSE(QFile::exists(m_home.filePath("outside.url")));
}

TEST_F(Favourites, ATextTooLongForItsBufferWritesNothing) {
    answer("long", "http://a/" + QString(1000, 'x'), true);
    EXPECT_TRUE(saved().isEmpty());
    answer("fits", "http://a/" + QString(900, 'x'), true);
    EXPECT_EQ(saved(), QStringList{"fits.url"});
}

}  // namespace
