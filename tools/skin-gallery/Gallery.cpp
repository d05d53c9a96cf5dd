/*
 * Renders real skinned controls with the loaded artwork and saves each as a screenshot PNG. It
 * covers message boxes, the main window frame, button states and the updater's progress dialog.
 * Each helper builds its widget, shows it, grabs it and saves the image. Every helper runs even
 * after an earlier one fails, and RenderGallery returns false if any save failed.
 */
#include "Gallery.h"

#include "CBtnEx.h"
#include "CDlgEx.h"
#include "CImgProgress.h"
#include "CMessageBox.h"
#include "CStaticEx.h"
#include "SkinImage.h"

#include <QDir>
#include <QPainter>

namespace {

// Saves to "<folder>/<name>.png" and returns whether that file could be written.
bool save(QWidget& widget, const QString& folder, const QString& name) {
    return widget.grab().toImage().save(QDir(folder).filePath(name + ".png"));
}

bool messageBoxes(const QString& folder) {
    struct Box {
        const char* name;
        const char* text;
        int type;
    };
    const Box boxes[] = {
        {"messagebox-no-network", "当前网络不可用，请检查网络连接是否正常！", 0},
        {"messagebox-yes-no", "确定要退出游戏吗？\n所有标签页都会关闭。", 4},
        {"messagebox-ok-cancel", "清除缓存后需要重新登录。", 1},
    };
    bool saved = true;
    for (const Box& box : boxes) {
        CMessageBox dialog(nullptr);
        dialog.m_bgImage = LoadSkinImage(131);
        dialog.m_closeImage = LoadSkinImage(132);
        // Both buttons share picture 133.
        dialog.m_btnImage1 = dialog.m_btnImage2 = LoadSkinImage(133);
        dialog.m_message = QString::fromUtf8(box.text);
        dialog.m_caption = QStringLiteral("Vektra");
        dialog.m_type = box.type;
        dialog.show();
        // save comes before the &&, so every box is written even after an earlier failure.
        saved = save(dialog, folder, box.name) && saved;
    }
    return saved;
}

// The main window's frame: dark skin, the caption buttons, a link with its icon.
bool skinnedWindow(const QString& folder) {
    CDlgEx window;
    window.setWindowIcon(QIcon(QStringLiteral(":/skin/128-16.png")));
    window.SetCaptionLayout(30, 4, 0, 1, 0);
    window.SetResizable(true);
    window.resize(720, 420);
    window.SetSkin(LoadSkinImage(134), false, true, LoadSkinImage(132), {}, LoadSkinImage(136),
                   LoadSkinImage(135), LoadSkinImage(137));
    window.SetTitle(QStringLiteral("Vektra"));
    CStaticEx link(&window);
    link.setGeometry(20, 50, 140, 20);
    link.SetImage(LoadSkinImage(142), false, 1);
    link.SetTextColour(0xFFFFFF);
    link.SetLink(true, true);
    link.SetText(QStringLiteral("登录其他账号"));
    window.show();
    return save(window, folder, "skinned-window");
}

bool buttonStates(const QString& folder) {
    CDlgEx panel;
    panel.SetCaptionLayout(30, 4, 0, 0, 0);
    // 380 pixels: four buttons placed 90 apart from x = 10.
    panel.resize(4 * 90 + 20, 90);
    panel.SetSkin(LoadSkinImage(131), false, true, {}, {}, {}, {}, {});
    panel.SetTitle(QStringLiteral("按钮"));
    const QImage image = LoadSkinImage(133);
    QList<CBtnEx*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* button = new CBtnEx(&panel);
        button->move(10 + i * 90, 45);
        button->SetImage(image, true, false);
        button->SetText(QStringList{"确定", "悬停", "按下", "禁用"}.at(i));
        buttons.append(button);
    }
    // Buttons 0 and 1 stay in their normal state; only 2 is shown pressed and 3 disabled.
    buttons[2]->setDown(true);
    buttons[3]->setEnabled(false);
    panel.show();
    return save(panel, folder, "buttons");
}

bool updaterProgress(const QString& folder) {
    // Reads the updater pictures as files from the folder named by VEK_UPDATER_SKIN_FOLDER instead
    // of through LoadSkinImage.
    const QDir art(QStringLiteral(VEK_UPDATER_SKIN_FOLDER));
    CDlgEx dialog;
    dialog.SetCaptionLayout(30, 4, 5, 1, 0);
    dialog.resize(430, 110);
    dialog.SetSkin(LoadImageFile(art.filePath("2.png"), nullptr, nullptr), false, true,
                   LoadImageFile(art.filePath("131.png"), nullptr, nullptr), {}, {}, {}, {});
    dialog.SetTitle(QStringLiteral("Vektra 更新"));
    CImgProgress progress(&dialog);
    progress.move(20, 60);
    progress.SetImages(LoadImageFile(art.filePath("130.png"), nullptr, nullptr),
                       LoadImageFile(art.filePath("132.png"), nullptr, nullptr));
    // A fixed position, so the screenshot shows both the trough and the fill.
    progress.SetPos(62);
    dialog.show();
    return save(dialog, folder, "updater-progress");
}

}  // namespace

bool RenderGallery(const QString& folder) {
    // mkpath's result is ignored; a folder that cannot be made shows up as failed saves.
    QDir().mkpath(folder);
    bool saved = messageBoxes(folder);
    // Each call comes before the &&, so all four helpers always run.
    saved = skinnedWindow(folder) && saved;
    saved = buttonStates(folder) && saved;
    return updaterProgress(folder) && saved;
}
