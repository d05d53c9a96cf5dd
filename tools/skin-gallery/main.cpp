/*
 * Gallery entry point: requires exactly one output folder, uses the offscreen platform unless one
 * is already set, and exits 0 or 1.
 */
#include "Gallery.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-gallery <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RenderGallery(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
