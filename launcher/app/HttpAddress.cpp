#include "HttpAddress.h"

#include "LeadingNumber.h"
#include "endpoints.h"

namespace {
constexpr qsizetype kSchemeChars = 7;
constexpr quint16 kDefaultPort = 80;
}  // namespace

bool HasHttpScheme(QStringView address) {
    return address.startsWith(u"http://", Qt::CaseInsensitive);
}

bool IsOnAllowedDomain(QStringView address) {
    // The whole address counts, query included: the publisher's own pages pass their domain
    // along in queries of other hosts' addresses.
    for (const QString& domain : endpoints::allowedDomains()) {
        if (!domain.isEmpty() && address.contains(domain)) {
            return true;
        }
    }
    return false;
}

std::optional<HttpTarget> SplitHttpAddress(QStringView address) {
    const QStringView rest = address.mid(kSchemeChars);
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView hostPart = slash < 0 ? rest : rest.left(slash);
    const QStringView object = slash < 0 ? QStringView() : rest.mid(slash + 1);
    if (hostPart.size() > kMaxHostPartChars || object.size() > kMaxObjectChars) {
        return std::nullopt;
    }
    HttpTarget target{hostPart.toString(), kDefaultPort, object.toString()};
    if (const qsizetype colon = hostPart.indexOf(u':'); colon >= 0) {
        target.host = hostPart.left(colon).toString();
        // Kept to 16 bits as a port is; 0 is the connection's "default port", which is 80.
        const auto port = static_cast<quint16>(LeadingInt(hostPart.mid(colon + 1)));
        target.port = port == 0 ? kDefaultPort : port;
    }
    return target;
}
