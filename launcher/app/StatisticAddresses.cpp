/*
 * Builds the statistics request addresses and the device code some of them carry. Each address is
 * an http address on the client host whose query names the object, its tag, the product version
 * and a count. withClientHost turns any address over 511 characters into an empty string, which
 * the sender's caller takes as nothing to send. GetDeviceCode keeps a random GUID text under the
 * current user's registry key and hands out only its MD5 digest.
 */
#include "StatisticAddresses.h"

#include "ProductVersion.h"
#include "endpoints.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUuid>

namespace {

// The limit applies to the whole address in UTF-16 units, scheme and host included.
constexpr qsizetype kMaxAddressChars = 511;
constexpr int kDeviceIdChars = 64;

QString withClientHost(const QString& objectAndQuery) {
    const QString address = "http://" + endpoints::clientHost() + '/' + objectAndQuery;
    return address.size() > kMaxAddressChars ? QString() : address;
}

// The object and its tag, then the version and the count.
QString countQuery(const char* objectAndTag, quint32 count) {
    return withClientHost(QString::fromLatin1(objectAndTag) + "&ver=" + ProductVersion() +
                          "&count=" + QString::number(count));
}

// Formatted by hand: three hyphens, not the four of the usual text form.
QString guidText(const QUuid& guid) {
    QString text = QStringLiteral("%1-%2-%3-")
                       .arg(guid.data1, 8, 16, QChar(u'0'))
                       .arg(guid.data2, 4, 16, QChar(u'0'))
                       .arg(guid.data3, 4, 16, QChar(u'0'));
    // Each of the eight trailing bytes becomes two digits with no hyphen between them, so the text
    // is 8+1+4+1+4+1+16 = 35 characters.
    for (const uchar byte : guid.data4) {
        text += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return text.toUpper();
}

}  // namespace

QString GetDeviceCode() {
    Registry registry(RegistryRoot::CurrentUser);
    const QString key = settings::kDeviceIdKey.toString();
    QString deviceId;
    if (const std::optional<RegistryValue> stored = registry.value(key, {});
        stored && stored->type == RegistryValue::Type::String) {
        // Only a string value is used. Any other type, a missing value or an empty string leaves
        // the id empty, so a new GUID is made and written over it.
        deviceId = stored->text.left(kDeviceIdChars);
    }
    if (deviceId.isEmpty()) {
        deviceId = guidText(QUuid::createUuid());
        registry.setString(key, {}, deviceId);
    }
    // The digest is taken over the ANSI bytes, not the UTF-16 text, and toHex gives 32 lowercase
    // digits.
    return QString::fromLatin1(
        QCryptographicHash::hash(codepage::toAnsi(deviceId), QCryptographicHash::Md5).toHex());
}

QString InstallStatisticAddress(quint32 count, const QString& deviceCode) {
    // The device code goes in unescaped, as do the version and count. installDay is the only value
    // this file percent-encodes.
    return withClientHost("install.htm?tag=vek&ver=" + ProductVersion() + "&count=" + QString::number(count) +
                          "&deviceCode=" + deviceCode);
}

QString UninstallStatisticAddress(quint32 count) {
    return countQuery("uninstall.htm?tag=vek", count);
}

QString UpdateStatisticAddress(quint32 count) {
    return countQuery("update.htm?tag=vek", count);
}

QString PortalStatisticAddress(quint32 count) {
    return countQuery("active.htm?tag=webvantor", count);
}

QString ActiveStatisticAddress(quint32 count, quint32 apartDays, quint32 keepDays, quint32 weekDays,
                               const QString& installDay, const QString& deviceCode) {
    // The install day comes from a file anyone can edit: it can only ever be one value.
    return withClientHost("active.htm?tag=vek&ver=" + ProductVersion() + "&count=" + QString::number(count) +
                          "&apartdays=" + QString::number(apartDays) + "&keepdays=" +
                          QString::number(keepDays) + "&weekdays=" + QString::number(weekDays) +
                          "&installDay=" + QString::fromLatin1(QUrl::toPercentEncoding(installDay)) +
                          "&deviceCode=" + deviceCode);
}
