// The publisher's notice with a real `vek` in a program folder of its own: after the first tab it
// pops up at the bottom-right corner, is remembered beside the program, goes by itself, and once
// the player closed it stays away until the publisher changes it.
#include "HttpFetch.h"
#include "Journey.h"
#include "WaitUntil.h"
#include "WindowManager.h"
#include "platform/process.h"
#include "settings.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr quint32 kAttachPage = 1026;
// Five seconds after the first tab, then the fetch; eleven seconds on the screen.
constexpr int kNoticeTimeoutMs = 15000;
constexpr int kShownTimeoutMs = 16000;
const QString kNoticeFile = QStringLiteral("http://127.0.0.1:18401/notice/vek.txt");

class Notice : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        // The bundled content, which has the notice's pictures.
        m_simulator.stop();
        ASSERT_TRUE(m_simulator.start());
    }

    // `vek` with a window agent as its first tab in place of a login, which is not the point here.
    // `runAs` goes in front of the program: a command that runs it with other rights.
    void startWithTab(const QStringList& runAs = {}) {
        m_page.reset();
        if (runAs.isEmpty()) {
            m_vek.emplace(m_folder + "/vek", QStringList(), "vek.startup=true;vek.notice=true");
        } else {
            m_vek.emplace(runAs.first(), runAs.mid(1) + QStringList{m_folder + "/vek"},
                          "vek.startup=true;vek.notice=true");
        }
        m_main = mainWindowOf(m_observer);
        ASSERT_NE(m_main, 0u) << m_vek->diagnostics().toStdString();
        ASSERT_FALSE(m_vek->diagnostic("page role for the main window").isEmpty());
        for (const qint64 login : pageProcesses()) {
            terminateProcess(login);
        }
        m_page.emplace("Page", "Frame", true);
        ASSERT_EQ(m_page->ask(QStringLiteral("attach %1 4 30").arg(m_main)), "attach 1");
        ASSERT_EQ(
            m_page->ask(QStringLiteral("post %1 %2 %3 0").arg(m_main).arg(kAttachPage).arg(m_page->handle())),
            "post 1");
    }

    // The dialog window of `vek` that is not its main window, once it is on the screen.
    WindowHandle shownNotice(int timeoutMs = kNoticeTimeoutMs) {
        WindowHandle notice = 0;
        waitUntil(
            [&] {
                for (const qint64 window : numbersOf(m_observer.ask("find #32770"))) {
                    if (window != m_main && mapped(static_cast<WindowHandle>(window))) {
                        notice = static_cast<WindowHandle>(window);
                    }
                }
                return notice != 0;
            },
            timeoutMs);
        return notice;
    }

    QString remembered(const ProfileKey& key) const {
        return settings::readSetting(m_folder + "/Statistic.ini", key);
    }

    std::optional<Agent> m_page;
};

// On bare X and under a window manager, whose work area it takes the corner of.
class NoticeOnDesktop : public Notice, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        Notice::SetUp();
        if (!GetParam().empty()) {
            m_manager.emplace(m_home.path(), QString::fromStdString(GetParam()));
            ASSERT_TRUE(m_manager->running()) << GetParam();
        }
    }

    std::optional<WindowManager> m_manager;
};

TEST_P(NoticeOnDesktop, AfterTheFirstTabTodaysNoticeShowsBottomRightIsRememberedAndGoesByItself) {
    startWithTab();
    const WindowHandle notice = shownNotice();
    ASSERT_NE(notice, 0u) << m_vek->diagnostics().toStdString();
    const QRect rect = rectOf(m_observer, notice);
    EXPECT_EQ(rect, QRect(m_screen.width() - 250, m_screen.height() - 190, 250, 190));
    EXPECT_EQ(requestsFor("/notice/picture.png"), 1);
    EXPECT_TRUE(QFile::exists(m_folder + "/PopWnd.jpg"));
    EXPECT_TRUE(remembered(settings::program::kNoticeRecord).startsWith("vek-new-server|"));
    EXPECT_EQ(remembered(settings::program::kNoticeEnabled), u"1");

    EXPECT_TRUE(waitUntil([&] { return !mapped(notice); }, kShownTimeoutMs));
    EXPECT_EQ(remembered(settings::program::kNoticeEnabled), u"1");
    EXPECT_TRUE(m_vek->running());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, NoticeOnDesktop, testing::Values("", "openbox"),
                         [](const auto& info) {
                             return info.param.empty() ? std::string("BareX") : info.param;
                         });

TEST_F(Notice, InAFolderThePlayerCannotWriteItIsRememberedInThatFoldersOwnPlace) {
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(m_folder, readOnly));
    const auto writable = qScopeGuard([&] { QFile::setPermissions(m_folder, readOnly | QFile::WriteOwner); });
    // Root writes anywhere unless it gives up overriding file permissions.
    startWithTab(::geteuid() == 0 ? QStringList{"setpriv", "--bounding-set", "-dac_override,-dac_read_search"}
                                  : QStringList{});
    ASSERT_NE(shownNotice(), 0u) << m_vek->diagnostics().toStdString();
    const QString place = m_home.filePath(".local/share/VirtualStore") + m_folder;
    EXPECT_TRUE(QFile::exists(place + "/PopWnd.jpg"));
    EXPECT_TRUE(settings::readSetting(place + "/Statistic.ini", settings::program::kNoticeRecord)
                    .startsWith("vek-new-server|"));
    for (const char* name : {"/PopWnd.jpg", "/Statistic.ini"}) {
        EXPECT_FALSE(QFile::exists(m_folder + name)) << name;
    }
}

TEST_F(Notice, TheBossKeyTakesItAwayWithTheGamesAndBringsItBack) {
    startWithTab();
    const WindowHandle notice = shownNotice();
    ASSERT_NE(notice, 0u) << m_vek->diagnostics().toStdString();
    ASSERT_TRUE(pressKeys("F10"));
    EXPECT_TRUE(waitUntil([&] { return !mapped(m_main) && !mapped(notice); }, kReactionTimeoutMs));
    ASSERT_TRUE(pressKeys("F10"));
    EXPECT_TRUE(waitUntil([&] { return mapped(m_main) && mapped(notice); }, kReactionTimeoutMs))
        << m_vek->diagnostics().toStdString();
}

TEST_F(Notice, ClosedByThePlayerItStaysAwayUntilThePublisherChangesIt) {
    startWithTab();
    const WindowHandle notice = shownNotice();
    ASSERT_NE(notice, 0u) << m_vek->diagnostics().toStdString();
    // Its close button: 16 × 16, 3 px from the top and the right edge.
    const XWindow window{QString::number(notice), rectOf(m_observer, notice)};
    ASSERT_TRUE(clickInWindow(window, {window.geometry.width() - 11, 11}));
    ASSERT_TRUE(waitUntil([&] { return !mapped(notice); }, kReactionTimeoutMs));
    EXPECT_EQ(remembered(settings::program::kNoticeEnabled), u"0");

    startWithTab();
    EXPECT_FALSE(m_vek->diagnostic("notice: dismissed", kNoticeTimeoutMs).isEmpty())
        << m_vek->diagnostics().toStdString();
    EXPECT_EQ(shownNotice(0), 0u);

    ASSERT_EQ(m_simulator.control("/__sim/notice", R"({"id": "vek-new-server-2"})"), 200);
    startWithTab();
    EXPECT_NE(shownNotice(), 0u) << m_vek->diagnostics().toStdString();
    EXPECT_EQ(remembered(settings::program::kNoticeEnabled), u"1");
}

struct ServedCase {
    const char* layout;
    bool withText;
    bool withPicture;
};

TEST_F(Notice, TheSimulatorServesEachLayoutForTodayInCodePage936) {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const ServedCase& served : {ServedCase{"picture", false, true}, ServedCase{"both", true, true},
                                     ServedCase{"text", true, false}}) {
        SCOPED_TRACE(served.layout);
        ASSERT_EQ(m_simulator.control("/__sim/notice", QByteArray(R"({"layout": ")") + served.layout + "\"}"),
                  200);
        QString text;
        ASSERT_TRUE(HttpGetShortText(kNoticeFile, text, 1024));
        const QStringList fields = text.split('|');
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[1], today);
        EXPECT_FALSE(fields[2].isEmpty());
        EXPECT_EQ(!fields[4].isEmpty(), served.withText);
        EXPECT_EQ(!fields[5].isEmpty(), served.withPicture);
        EXPECT_EQ(fields[6], u"0");
        if (served.withPicture) {
            EXPECT_TRUE(HttpDownloadFile(fields[5], m_home.filePath("picture")));
        }
    }
    ASSERT_EQ(
        m_simulator.control("/__sim/notice", R"({"layout": "both", "expires": "2020-01-01", "repeat": 2})"),
        200);
    QString text;
    ASSERT_TRUE(HttpGetShortText(kNoticeFile, text, 1024));
    EXPECT_TRUE(text.startsWith(QStringLiteral("vek-new-server|2020-01-01|新服「星垣」今日开启|")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("|2"));
    EXPECT_EQ(m_simulator.control("/__sim/notice", R"({"layout": "poster"})"), 400);
}

}  // namespace
