#include "ZipEntry.h"

#include "platform/codepage.h"

#include <algorithm>

namespace {

constexpr qsizetype kLongestName = 260;
constexpr unsigned kHostUnix = 3;
constexpr unsigned kUnixDirectoryBit = 1u << 30;
constexpr unsigned kUnixOwnerWriteBit = 1u << 23;
constexpr unsigned kDefaultMode = 0644;

// How many continuation bytes a lead byte announces; -1 when it leads no sequence.
int ContinuationCount(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 3;
    }
    if (lead >= 0xF8 && lead <= 0xFB) {
        return 4;
    }
    if (lead >= 0xFC && lead <= 0xFD) {
        return 5;
    }
    return -1;
}

bool IsUtf8(QByteArrayView bytes) {
    bool wide = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            continue;
        }
        wide = true;
        const int count = ContinuationCount(byte);
        if (count < 0 || i + count >= bytes.size()) {
            return false;
        }
        for (int k = 1; k <= count; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF) {
                return false;
            }
        }
        i += count;
    }
    return wide;
}

// One pass of the cleaning; repeated until nothing changes, as one climb can hide another.
QString CleanOnce(QString name) {
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 0x80) {
        name.remove(0, 2);
    }
    if (name.startsWith(u'\\') || name.startsWith(u'/')) {
        name.remove(0, 1);
    }
    for (const QStringView climb : {u"\\..\\", u"\\../", u"/../", u"/..\\"}) {
        const qsizetype at = name.indexOf(climb);
        if (at >= 0) {
            name.remove(0, at + climb.size());
            break;
        }
    }
    // What the patterns miss: a name that starts by climbing, or one that ends so (".\..", the
    // folder above): all of it goes, as everything up to a climb does.
    if (name == u".." || name.startsWith(u"../") || name.startsWith(u"..\\")) {
        name.remove(0, qMin<qsizetype>(3, name.size()));
    } else if (name.endsWith(u"\\..") || name.endsWith(u"/..")) {
        name.clear();
    }
    return name;
}

// Hosts whose packers store Windows attributes in the low byte of the external attributes.
bool IsWindowsHost(unsigned host) {
    return host == 0 || host == 7 || host == 11 || host == 14;
}

}  // namespace

QString ZipEntryName(QByteArrayView stored) {
    QString name = IsUtf8(stored) ? QString::fromUtf8(stored) : codepage::fromAnsi(stored);
    if (name.size() > kLongestName) {
        return {};
    }
    for (QString cleaned = CleanOnce(name); cleaned != name; cleaned = CleanOnce(name)) {
        name = cleaned;
    }
    return name;
}

bool HasControlCharacter(QByteArrayView stored) {
    // Every byte of a multi-byte character in UTF-8 or GBK is 0x40 or above, so this never
    // cuts into one.
    return std::any_of(stored.begin(), stored.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value < 0x20 || value == 0x7F;
    });
}

bool IsFolderEntry(const QString& name, unsigned attributes) {
    return (attributes & kAttributeDirectory) != 0 || name.endsWith(u'\\') || name.endsWith(u'/');
}

unsigned ZipEntryAttributes(unsigned versionMadeBy, unsigned externalAttributes) {
    const unsigned host = (versionMadeBy >> 8) & 0xFF;
    if (IsWindowsHost(host)) {
        return externalAttributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                     kAttributeDirectory | kAttributeArchive);
    }
    unsigned attributes = kAttributeArchive;
    if (externalAttributes & kUnixDirectoryBit) {
        attributes |= kAttributeDirectory;
    }
    if (!(externalAttributes & kUnixOwnerWriteBit)) {
        attributes |= kAttributeReadOnly;
    }
    return attributes;
}

unsigned ZipEntryMode(unsigned versionMadeBy, unsigned externalAttributes) {
    const unsigned host = (versionMadeBy >> 8) & 0xFF;
    const unsigned mode = externalAttributes >> 16;
    const unsigned type = mode & 0170000;
    const unsigned permissions = mode & 0777;
    // Only a regular file's bits are taken: a link's 0777 would make its text runnable.
    if (host != kHostUnix || permissions == 0 || (type != 0 && type != 0100000)) {
        return kDefaultMode;
    }
    return permissions | 0600;
}
