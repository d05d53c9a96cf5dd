#include "RendererGoneNotice.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A browser's window with the engine's own widget filling it, painted as a dead page.
class DeadPage : public testing::Test {
protected:
    DeadPage() {
        m_window.resize(300, 200);
        m_engine.setAutoFillBackground(true);
        m_engine.setPalette(QPalette(Qt::gray));
        m_engine.setGeometry(m_window.rect());
        m_window.show();
    }

    QRgb pixelAt(QPoint at) { return m_window.grab().toImage().pixel(at) & 0xFFFFFF; }

    QWidget m_window;
    QWidget m_engine{&m_window};
    int m_retries = 0;
};

TEST_F(DeadPage, TheNoticeCoversTheWholeWindowAsItChangesSize) {
    auto* notice = new RendererGoneNotice(
        &m_window, QStringLiteral("<p>停止</p><a href=\"reload\">重新载入</a>"), [this] { ++m_retries; });
    EXPECT_EQ(notice->geometry(), m_window.rect());
    EXPECT_EQ(pixelAt({2, 2}), 0x0E1621u) << "over the engine's widget";
    m_window.resize(640, 480);
    EXPECT_EQ(notice->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(pixelAt({637, 477}), 0x0E1621u);
}

TEST_F(DeadPage, ItsLinkRetries) {
    auto* notice = new RendererGoneNotice(&m_window, QStringLiteral("<a href=\"reload\">重新载入</a>"),
                                          [this] { ++m_retries; });
    // The one line of text, centred: the link is under the middle.
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
    EXPECT_EQ(m_retries, 1);
}

}  // namespace
