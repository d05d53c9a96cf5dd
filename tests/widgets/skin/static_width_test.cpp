#include "CStaticEx.h"
#include "SkinFixtures.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QPoint kOrigin(7, 11);
constexpr int kHeight = 20;

// What SingleLineWidth promises: at that width the text shows whole on its one line, and one
// pixel less no longer holds it. The main window's caption trusts it to the pixel.
struct WidthCase {
    const char* name;
    QString text;
    bool image;
    bool underline;
};

class StaticWidthTest : public testing::TestWithParam<WidthCase> {
protected:
    CStaticEx& place(int width) {
        const WidthCase& row = GetParam();
        auto* control = new CStaticEx(&m_parent);
        control->setGeometry(QRect(kOrigin, QSize(width, kHeight)));
        if (row.image) {
            control->SetImage(frameStrip(QSize(16, 16), {0x00C000}), false, 1);
        }
        control->SetLink(true, row.underline);
        m_parent.show();
        control->show();
        control->SetText(row.text);
        return *control;
    }

    // What the control shows once a growth it asked for has taken place.
    static QImage settled(CStaticEx& control) {
        control.grab();
        QApplication::processEvents();
        return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    Backdrop m_parent{QSize(500, 100)};
};

TEST_P(StaticWidthTest, ShowsTheWholeTextOnOneLineAtThatWidth) {
    CStaticEx& wide = place(480);
    const int width = wide.SingleLineWidth(GetParam().text);
    ASSERT_LT(width, 480);
    CStaticEx& measured = place(width);
    const QImage shown = settled(measured);
    EXPECT_EQ(measured.height(), kHeight) << "wrapped";
    EXPECT_EQ(shown, settled(wide).copy(0, 0, width, kHeight)) << "cut";
}

TEST_P(StaticWidthTest, OnePixelLessWraps) {
    CStaticEx& narrow = place(1);
    narrow.resize(narrow.SingleLineWidth(GetParam().text) - 1, kHeight);
    settled(narrow);
    EXPECT_GT(narrow.height(), kHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StaticWidthTest,
    testing::Values(WidthCase{"AddAccountLinkWithIcon", QStringLiteral("登录其他账号"), true, true},
                    WidthCase{"MixedScripts", QStringLiteral("New server 新服开启 ijl"), false, false},
                    WidthCase{"LatinBesideAnImage", QStringLiteral("Ostrel tips, fil"), true, false}),
    [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

}  // namespace
