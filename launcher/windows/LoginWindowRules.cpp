/*
 * Sizes and centres the login windows from frame metrics, titles the external-login pop-up by its
 * address, and reads the account-control policy from the registry.
 */
#include "LoginWindowRules.h"

#include "endpoints.h"
#include "platform/registry.h"

namespace {

constexpr int kClientWidth = 1102;
constexpr int kClientHeight = 662;

}  // namespace

QSize LoginWindowSize(int windowMinusClientWidth, int captionHeight) {
    // Subtracting the remainder rounds an odd frame down to even: 17 becomes 16.
    const int frame = windowMinusClientWidth - windowMinusClientWidth % 2;
    return {kClientWidth + frame, kClientHeight + captionHeight + frame};
}

QPoint LoginWindowPosition(const QRect& workArea, QSize windowSize) {
    // Dividing by 2.0 and then truncating rounds toward zero, so an oversized window's offset of
    // -5 gives -2.
    return {static_cast<int>((workArea.width() - windowSize.width()) / 2.0),
            static_cast<int>((workArea.height() - windowSize.height()) / 2.0)};
}

QString ExternalLoginTitle(QStringView address) {
    const QString qzone = "://" + endpoints::externalLoginHost() + "/qzone/redirectToAuthorize.do?params=";
    if (address.contains(qzone)) {
        return QStringLiteral("QQ账号安全登录");
    }
    if (address.contains(u"/weibo/")) {
        return QStringLiteral("新浪微博账号安全登录");
    }
    return QStringLiteral("微信账号安全登录");
}

bool UserAccountControlOn() {
    const std::optional<RegistryValue> value =
        Registry(RegistryRoot::LocalMachine)
            .value(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System"),
                   QStringLiteral("EnableLUA"));
    // A missing value, another type or any other number counts as off.
    return value && value->type == RegistryValue::Type::Dword && value->number == 1;
}
