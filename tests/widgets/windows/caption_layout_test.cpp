// The main window's caption beside a full tab strip, laid out by the real window at the widths a
// player gives it, with feed texts as long as a publisher may send.
#include "CMessageBox.h"
#include "COraven3Dlg.h"
#include "launcher/messages/MessageTable.h"
#include "platform/DialogResult.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>
#include <ostream>
#include <utility>

#include <gtest/gtest.h>

namespace {

constexpr std::array<WindowHandle, 3> kPages{0x500001, 0x500002, 0x500003};

// Texts as long as a publisher may send, the button's beside a 16-pixel image.
FeedResults longFeeds(const QTemporaryDir& folder) {
    const QString icon = folder.filePath("icon.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    image.save(icon);
    FeedResults feeds;
    feeds.buttonText = QStringLiteral("新服火爆开启，今晚八点准时开放，登录即送豪华大礼包，限时三天");
    feeds.buttonAddress = QStringLiteral("http://127.0.0.1/new-server");
    feeds.buttonImagePath = icon;
    feeds.showButton = 1;
    feeds.tipsText = QStringLiteral("温馨提示：适度游戏益脑，沉迷游戏伤身，合理安排时间，享受健康生活");
    feeds.tipsAddress = QStringLiteral("http://127.0.0.1/tips");
    feeds.showTips = 1;
    return feeds;
}

void attachTab(COraven3Dlg& window) {
    const int tab = window.tabCount();
    const QString caption = QStringLiteral("S%1-player").arg(tab + 1);
    const CopyDataStruct data{0, static_cast<quint32>((caption.size() + 1) * 2), caption.utf16()};
    EXPECT_EQ(window.handleMessage(WM_COPYDATA, 0, reinterpret_cast<quint64>(&data)), 1);
    window.handleMessage(UM_ATTACH_PAGE, kPages[tab], 0);
}

// A main window with `tabs` tabs, `width` wide (or as narrow as it allows, for 0).
std::unique_ptr<COraven3Dlg> open(const FeedResults& feeds, int tabs, int width) {
    auto window = std::make_unique<COraven3Dlg>(feeds, MainWindowServices{});
    window->Create();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 0; i < tabs; ++i) {
        attachTab(*window);
    }
    window->resize(width > 0 ? width : 1, 700);
    return window;
}

QRect stripOf(const COraven3Dlg& window) {
    return TabRect(window.m_titleOffset, 0).united(TabRect(window.m_titleOffset, window.tabCount() - 1));
}

// Without a width: the smallest the window allows with its tabs.
struct CaptionCase {
    const char* name;
    int tabs;
    int width;
};

void PrintTo(const CaptionCase& row, std::ostream* out) {
    *out << row.name;
}

class CaptionLayout : public testing::TestWithParam<CaptionCase> {
protected:
    CaptionLayout() {
        const FeedResults feeds = longFeeds(m_folder);
        m_window = open(feeds, GetParam().tabs, GetParam().width);
        m_plain = open(FeedResults{}, GetParam().tabs, GetParam().width);
    }

    QRect strip() const { return stripOf(*m_window); }

    QList<std::pair<int, QWidget*>> controls() const {
        COraven3Dlg& w = *m_window;
        return {{1001, &w.m_btnHide},        {1002, &w.m_btnSound},    {1003, &w.m_btnSystem},
                {1026, &w.m_btnHome},        {1027, &w.m_btnForum},    {1005, &w.m_linkAddAccount},
                {1028, &w.m_linkButtonFeed}, {1029, &w.m_linkTipsFeed}};
    }

    // What the window shows once the links have painted (a link that wraps grows as it paints).
    static QImage settled(QWidget& window) {
        window.grab();
        QApplication::processEvents();
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir m_folder;
    std::unique_ptr<COraven3Dlg> m_window;
    // The same window without feed links: what the caption looks like where they are not.
    std::unique_ptr<COraven3Dlg> m_plain;
};

TEST_P(CaptionLayout, NoControlLiesOnTheStripOrOnAnother) {
    ASSERT_EQ(m_window->tabCount(), GetParam().tabs);
    settled(*m_window);
    const QList<std::pair<int, QWidget*>> all = controls();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto& [id, control] = all[i];
        if (control->isHidden()) {
            continue;
        }
        EXPECT_FALSE(control->geometry().intersects(strip()))
            << "control " << id << " at " << control->x() << " on the strip ending at " << strip().right();
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (!all[j].second->isHidden()) {
                EXPECT_FALSE(control->geometry().intersects(all[j].second->geometry()))
                    << id << " and " << all[j].first;
            }
        }
    }
}

TEST_P(CaptionLayout, TheTabsLookAsWithoutFeedLinks) {
    const QImage shown = settled(*m_window);
    const QImage plain = settled(*m_plain);
    ASSERT_EQ(shown.size(), plain.size());
    EXPECT_EQ(shown.copy(strip()), plain.copy(strip()));
}

TEST_P(CaptionLayout, AddAccountLinkShowsItsWholeTextOnOneLine) {
    CStaticEx& link = m_window->m_linkAddAccount;
    settled(*m_window);
    ASSERT_FALSE(link.isHidden());
    EXPECT_EQ(link.height(), 16) << "wrapped";
    EXPECT_GE(link.width(), link.SingleLineWidth(QStringLiteral("登录其他账号")));
}

// A feed link shows something on its one line: its whole text where it is wide enough for it
// (which a control as wide as SingleLineWidth shows), else a shortened text ended by an
// ellipsis, which leaves its last column clear where a cut glyph would run into it.
TEST_P(CaptionLayout, FeedLinksShownAreNeitherWrappedNorCut) {
    const QImage shown = settled(*m_window);
    const QImage plain = settled(*m_plain);
    int links = 0;
    for (CStaticEx* link : {&m_window->m_linkButtonFeed, &m_window->m_linkTipsFeed}) {
        if (link->isHidden()) {
            continue;
        }
        ++links;
        EXPECT_EQ(link->height(), 16) << "wrapped";
        const QRect area = link->geometry();
        EXPECT_NE(shown.copy(area), plain.copy(area)) << "shows nothing";
        if (link->width() < link->SingleLineWidth(link->Text())) {
            const QRect lastColumn(area.right(), area.top(), 1, area.height());
            EXPECT_EQ(shown.copy(lastColumn), plain.copy(lastColumn)) << "a glyph cut at its right edge";
        }
    }
    EXPECT_GE(links, 1) << "there is always room for one of them beside the strip";
}

INSTANTIATE_TEST_SUITE_P(
    Widths, CaptionLayout,
    testing::Values(CaptionCase{"OneTabSmallest", 1, 0}, CaptionCase{"OneTabRestored", 1, 1200},
                    CaptionCase{"TwoTabsSmallest", 2, 0}, CaptionCase{"ThreeTabsSmallest", 3, 0},
                    CaptionCase{"ThreeTabsRestored", 3, 1200}, CaptionCase{"ThreeTabsWide", 3, 1920}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

// The strip grows and shrinks with the tabs while the window keeps its width: the caption
// makes room for a tab that arrives and takes it back when the tab is closed.
TEST(CaptionLayoutTabs, FollowsTheStripAsTabsComeAndGo) {
    SetMessageBoxAnswerer([](const QString&, const QString&, int) { return int(IDYES); });
    QTemporaryDir folder;
    const std::unique_ptr<COraven3Dlg> window = open(longFeeds(folder), 1, 1200);
    CStaticEx& buttonLink = window->m_linkButtonFeed;
    const int whole = buttonLink.SingleLineWidth(buttonLink.Text());
    ASSERT_EQ(buttonLink.width(), whole) << "the layout to come back to";

    attachTab(*window);
    ASSERT_EQ(window->width(), 1200);
    for (QWidget* link :
         {static_cast<QWidget*>(&buttonLink), static_cast<QWidget*>(&window->m_linkTipsFeed)}) {
        EXPECT_TRUE(link->isHidden() || !link->geometry().intersects(stripOf(*window)))
            << "a link on the new tab at " << link->x();
    }

    window->CloseTab(1);
    ASSERT_EQ(window->tabCount(), 1);
    EXPECT_EQ(buttonLink.width(), whole);
    EXPECT_FALSE(window->m_linkTipsFeed.isHidden());
    SetMessageBoxAnswerer({});
}

}  // namespace
