// One full paint of a large skinned window: the skin rebuilt from its images, the caption
// buttons over it, and the copy to the screen's image.
#include "CDlgEx.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage captionSkin() {
    QImage image(64, 96, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 30; ++y) {
        painter.fillRect(0, y, 64, 1, QColor(0x1F - y / 3, 0x5F - y, 0xAF - y));
    }
    painter.fillRect(0, 30, 64, 66, QColor(0x0E1621));
    painter.fillRect(0, 0, 2, 2, QColor(0xFF00FF));
    return image;
}

QImage buttonStrip() {
    QImage image(116, 27, QImage::Format_RGB32);
    image.fill(QColor(0xFF00FF));
    QPainter painter(&image);
    for (int frame = 0; frame < 4; ++frame) {
        painter.fillRect(frame * 29 + 9, 12, 11, 2, Qt::white);
    }
    return image;
}

void FullPaintOfAFullHdSkinnedWindow(benchmark::State& state) {
    CDlgEx dialog;
    dialog.SetCaptionLayout(30, 4, 5, 1, 0);
    dialog.resize(1920, 1080);
    const QImage buttons = buttonStrip();
    dialog.SetSkin(captionSkin(), false, true, buttons, {}, buttons, buttons, buttons);
    dialog.SetTitle("Vektra");
    dialog.show();
    QImage screen(dialog.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // A new title makes the next paint rebuild the whole skin, as after a resize.
        dialog.SetTitle("Vektra");
        dialog.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}

BENCHMARK(FullPaintOfAFullHdSkinnedWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
