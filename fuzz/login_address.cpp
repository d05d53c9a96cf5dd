// Addresses the login pages navigate to: which the launcher takes over, and how they are logged.
#include "FuzzCheck.h"
#include "launcher/browser/LoginInterception.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString address =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FuzzCheck(IsPageCommand(address) == address.startsWith(u"app:"), "a page command decided otherwise");
    IsExternalAuthorisation(address);
    const QStringView inspected = LoggedAddressPart(address);
    FuzzCheck(IsExternalLoginCompletion(address) == IsExternalLoginCompletion(inspected),
              "a completion decided past the inspected part");

    // Every query value of the logged part is masked: a one-time code must not reach the log.
    const QString logged = LoggedAddress(address);
    FuzzCheck(logged.size() <= inspected.size(), "a logged address longer than what it logs");
    const qsizetype query = logged.indexOf(u'?');
    if (query >= 0) {
        for (const QString& parameter : logged.mid(query + 1).split(u'&')) {
            const qsizetype equals = parameter.indexOf(u'=');
            FuzzCheck(equals < 0 || parameter.mid(equals + 1).isEmpty() || parameter.mid(equals + 1) == u"*",
                      "a query value logged in clear");
        }
    }
    return 0;
}
