/*
 * Turns the login page's app: addresses into commands by fixed character positions, and reduces a
 * loadgame account text to server and account: DecodeAccountText undoes its percent escapes, and
 * SplitAccountText then divides the decoded result.
 */
#include "PageCommand.h"

#include "platform/codepage.h"

#include <QByteArray>

namespace {

constexpr qsizetype kNameStart = 6;
constexpr qsizetype kNameLength = 8;
constexpr qsizetype kAccountStart = 15;
constexpr qsizetype kTargetSearchStart = 14;
constexpr qsizetype kDecodeBufferBytes = 255;
constexpr qsizetype kServerNameAfterMark = 4;

// What follows the first "|" found from `from`; empty without one.
QString afterBar(QStringView address, qsizetype from, QString* before = nullptr) {
    const qsizetype bar = address.indexOf(u'|', from);
    if (bar < 0) {
        return {};
    }
    if (before) {
        *before = address.mid(from, bar - from).toString();
    }
    return address.mid(bar + 1).toString();
}

}  // namespace

PageCommand ParsePageCommand(QStringView address) {
    PageCommand command;
    // Only an address of at least 14 characters can spell a whole eight-character name; anything
    // else stays Unknown.
    const QStringView name = address.mid(kNameStart, kNameLength);
    if (name == u"loadgame") {
        command.kind = PageCommand::LoadGame;
        if (address.size() > kAccountStart) {
            command.gameAddress = afterBar(address, kAccountStart, &command.accountText);
        }
    } else if (name == u"openurls") {
        command.kind = PageCommand::OpenUrls;
        if (address.size() > kTargetSearchStart) {
            command.target = afterBar(address, kTargetSearchStart);
        }
    } else if (name == u"delcache") {
        command.kind = PageCommand::DelCache;
    } else if (name == u"exitgame") {
        command.kind = PageCommand::ExitGame;
    }
    return command;
}

QString DecodeAccountText(const QString& accountText) {
    // Text without a percent sign skips the code-page round trip entirely.
    if (!accountText.contains(u'%')) {
        return accountText;
    }
    const QByteArray ansi = codepage::toAnsi(accountText);
    if (ansi.size() > kDecodeBufferBytes) {
        return accountText;
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(ansi));
}

LoginAccount SplitAccountText(const QString& decoded) {
    LoginAccount result;
    // Splitting at the last hyphen keeps earlier ones in the server: "s-1-abc" gives server "s-1"
    // and account "abc".
    const qsizetype hyphen = decoded.lastIndexOf(u'-');
    // A hyphen at index 0 leaves the server empty; with no hyphen, the whole text is the account.
    result.server = hyphen > 0 ? decoded.left(hyphen) : QString();
    result.account = hyphen >= 0 ? decoded.mid(hyphen + 1) : decoded;
    if (const qsizetype mark = result.server.indexOf(QChar(0x300B)); mark >= 0) {
        result.server = result.server.mid(mark + 1, kServerNameAfterMark);
    }
    return result;
}

bool OpensInPlayersBrowser(const QString& target) {
    return !target.contains(QStringLiteral("about:blank"));
}
