#include "UpdateFailureBox.h"

#include "CMessageBox.h"
#include "SkinImage.h"

namespace {

// The launcher's message-box images. Their ids are the progress dialog's close button and bar,
// so the updater keeps them as a resource type of their own.
constexpr QStringView kBoxImageType = u"BOX";
enum SkinId : unsigned { kBackground = 131, kCloseButton = 132, kDialogButton = 133 };
constexpr int kMessageBoxTemplate = 130;

void showBox(QWidget* owner, const QString& text) {
    const QImage button = LoadSkinImage(kDialogButton, kBoxImageType);
    RunMessageBox(kMessageBoxTemplate, LoadSkinImage(kBackground, kBoxImageType),
                  LoadSkinImage(kCloseButton, kBoxImageType), button, button, owner, text,
                  QStringLiteral("Vektra"), MB_OK, 0, {}, {});
}

}  // namespace

void ShowUpdateFailure(QWidget* owner) {
    showBox(owner, QStringLiteral("微端版本更新失败，将启动当前版本！"));
}

void ShowNotEnoughSpace(QWidget* owner, quint64 neededBytes) {
    constexpr quint64 kMegabyte = 1024 * 1024;
    const quint64 megabytes = (neededBytes + kMegabyte - 1) / kMegabyte;
    showBox(owner,
            QStringLiteral("磁盘空间不足，微端版本更新需要%1MB可用空间，将启动当前版本！").arg(megabytes));
}

void ShowUpdateThroughPackageManager(QWidget* owner) {
    showBox(owner,
            QStringLiteral("Vektra所在的文件夹不可写入，无法自动更新。请通过软件包管理器更新Vektra。"));
}
