#pragma once

#include "CBtnEx.h"
#include "CPopInfoDlg.h"
#include "LoopbackHttpServer.h"
#include "platform/DialogResult.h"
#include "platform/codepage.h"
#include "settings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

// A notice pop-up under a shown stand-in main window, fetching from one loopback server and its
// picture from another, with its files in a folder of its own, today fixed at 2024-03-07, the
// links it opens recorded, and its reappearances counted for this test alone.
class NoticeTest : public testing::Test {
protected:
    static QDate today() { return {2024, 3, 7}; }
    static inline const QString kTitle = QStringLiteral("公告标题");

    NoticeTest() {
        m_owner.show();
        servePicture(colouredPicture({75, 80}, 0x2050C0));
    }

    // A notice file of today in the code page it travels in.
    static QByteArray notice(const QString& text, const QByteArray& picture, const QByteArray& repeat = "0",
                             const QByteArray& id = "n1", const QByteArray& expiry = "2024-03-07") {
        return id + '|' + expiry + '|' + codepage::toAnsi(kTitle) + "|http://example.test/news|" +
               codepage::toAnsi(text) + '|' + picture + '|' + repeat;
    }
    void serve(const QByteArray& noticeFile) {
        m_noticeServer.setAnswer(LoopbackHttpServer::answer(200, noticeFile));
    }
    void servePicture(const QImage& picture) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        m_pictureServer.setAnswer(LoopbackHttpServer::answer(200, png.data()));
    }
    static QImage colouredPicture(QSize size, QRgb colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }
    QByteArray pictureAddress() const { return m_pictureServer.url("p.png"); }

    NoticeSetup setup() {
        NoticeSetup setup = DefaultNoticeSetup();
        setup.address = QString::fromLatin1(m_noticeServer.url("notice/vek.txt"));
        setup.stateFile = stateFile();
        setup.pictureFile = pictureFile();
        setup.today = &today;
        setup.shownFor = m_shownFor;
        setup.hiddenFor = m_hiddenFor;
        setup.openLink = [this](const QString& address) {
            m_opened << address;
            return true;
        };
        setup.reappearances = &m_reappearances;
        return setup;
    }
    // Opened as the main window opens it, with what it posted itself handled.
    std::unique_ptr<CPopInfoDlg> open() {
        std::unique_ptr<CPopInfoDlg> dialog = CPopInfoDlg::Open(&m_owner, setup());
        QCoreApplication::processEvents();
        return dialog;
    }
    // Ended as a modeless dialog ends, with no timer left to bring it back.
    static bool closed(const CPopInfoDlg& dialog) {
        return !dialog.isVisible() && dialog.result() == IDCANCEL && !dialog.m_shownTimer.isActive() &&
               !dialog.m_hiddenTimer.isActive();
    }

    QString stateFile() const { return m_folder.filePath("Statistic.ini"); }
    QString pictureFile() const { return m_folder.filePath("PopWnd.jpg"); }
    QString stored(const ProfileKey& key) const { return settings::readSetting(stateFile(), key); }
    QString enabled() const { return stored(settings::program::kNoticeEnabled); }

    QTemporaryDir m_folder;
    LoopbackHttpServer m_noticeServer;
    LoopbackHttpServer m_pictureServer;
    QWidget m_owner;
    int m_reappearances = 0;
    QStringList m_opened;
    std::chrono::milliseconds m_shownFor{60'000};
    std::chrono::milliseconds m_hiddenFor{60'000};
};
