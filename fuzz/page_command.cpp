// The login page's "app:" addresses and the account texts they carry.
#include "FuzzCheck.h"
#include "launcher/windows/PageCommand.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString address =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PageCommand command = ParsePageCommand(address);
    switch (command.kind) {
        case PageCommand::LoadGame: {
            // When either value is set, everything from index 15 of the address on must be the
            // account text, one '|', then the game address, with nothing added or lost.
            if (!command.accountText.isEmpty() || !command.gameAddress.isEmpty()) {
                FuzzCheck(address.mid(15) == command.accountText + u'|' + command.gameAddress,
                          "an account and game address that are not the address's own");
            }
            FuzzCheck(!command.accountText.contains(u'|'), "an account text holding its separator");
            // The account text is decoded before splitting; the name part must then hold no
            // hyphen, and the server part can be no longer than the whole decoded text.
            const LoginAccount account = SplitAccountText(DecodeAccountText(command.accountText));
            FuzzCheck(!account.account.contains(u'-'), "an account name split at another hyphen");
            FuzzCheck(account.server.size() <= DecodeAccountText(command.accountText).size(),
                      "a server name grown");
            break;
        }
        case PageCommand::OpenUrls:
            FuzzCheck(address.endsWith(command.target), "a target that is not the address's own");
            // Only exercised: its answer is not checked.
            OpensInPlayersBrowser(command.target);
            break;
        default:
            // Any other kind, including an unrecognised address, must leave all three values
            // empty.
            FuzzCheck(
                command.accountText.isEmpty() && command.gameAddress.isEmpty() && command.target.isEmpty(),
                "values from a command that carries none");
            break;
    }
    return 0;
}
