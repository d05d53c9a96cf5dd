/*
 * Command-line tool that regenerates the skin pictures under "<resources folder>/skin". For each
 * set, launcher then updater, it creates a folder named after the set and saves every artwork as
 * "<id>.png". Only after both sets succeed does it write a contact sheet of all sections beside
 * them. It exits with 0, 2 for a wrong argument count, or 1 at the first write that fails.
 */
#include "contact_sheet.h"
#include "launcher_set.h"
#include "updater_set.h"

#include <QDir>
#include <QGuiApplication>

#include <iostream>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Stops at the first image that cannot be saved, so the pictures before it stay written.
bool writeSet(const QDir& skin, const SheetSection& section) {
    if (!skin.mkpath(section.title)) {
        std::cerr << "skin-art: cannot create " << qPrintable(skin.filePath(section.title)) << std::endl;
        return false;
    }
    const QDir folder(skin.filePath(section.title));
    for (const Artwork& artwork : section.artwork) {
        const QString path = folder.filePath(artwork.id + ".png");
        if (!artwork.image.save(path, "PNG")) {
            std::cerr << "skin-art: cannot write " << qPrintable(path) << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The contact sheet's labels need fonts, and fonts need a GUI application; no window is
    // ever shown, so no display is needed either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // arguments() includes the program name, so exactly one user argument is required.
    if (arguments.size() != 2) {
        std::cerr << "usage: skin-art <resources folder>" << std::endl;
        return kUsage;
    }

    // For example "res" gives "res/skin". mkpath in writeSet also creates "skin" when it does not
    // exist yet.
    const QDir skin(QDir(arguments.at(1)).filePath("skin"));
    const QList<SheetSection> sections = {{"launcher", launcherArtwork()}, {"updater", updaterArtwork()}};
    for (const SheetSection& section : sections) {
        if (!writeSet(skin, section)) {
            return kFailed;
        }
    }
    // Reached only when every set was written, so a failed run leaves no new contact sheet.
    const QString sheetPath = skin.filePath("contact-sheet.png");
    if (!contactSheet(sections).save(sheetPath, "PNG")) {
        std::cerr << "skin-art: cannot write " << qPrintable(sheetPath) << std::endl;
        return kFailed;
    }
    return 0;
}
