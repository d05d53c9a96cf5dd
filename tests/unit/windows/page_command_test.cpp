#include "PageCommand.h"

#include <gtest/gtest.h>

// Found by argument-dependent lookup, so failing QString comparisons print as quoted text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Expected fields after parsing address; fields a command does not use stay empty.
struct CommandCase {
    const char* name;
    QString address;
    PageCommand::Kind kind;
    QString accountText;
    QString gameAddress;
    QString target;
};

void PrintTo(const CommandCase& row, std::ostream* out) {
    *out << row.name;
}

class PageCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(PageCommands, AreReadByPosition) {
    const CommandCase& row = GetParam();
    const PageCommand command = ParsePageCommand(row.address);
    EXPECT_EQ(command.kind, row.kind);
    EXPECT_EQ(command.accountText, row.accountText);
    EXPECT_EQ(command.gameAddress, row.gameAddress);
    EXPECT_EQ(command.target, row.target);
}

// The name is read from the seventh character on, whatever comes before it, and matched
// case-sensitively. The one character after the name is skipped. For loadgame, the first bar after
// that splits the account text from the game address, so "a|b|c" gives "a" and "b|c". Openurls
// takes its target only after a bar, so a "?" leaves the target empty.
const CommandCase kCommands[] = {
    {"LoadGame",
     "app://loadgame?S1-alice|http://127.0.0.1/game.htm",
     PageCommand::LoadGame,
     "S1-alice",
     "http://127.0.0.1/game.htm",
     {}},
    {"LoadGameWithoutBar", "app://loadgame?S1-alice", PageCommand::LoadGame, {}, {}, {}},
    {"LoadGameFirstBarOnly", "app://loadgame?a|b|c", PageCommand::LoadGame, "a", "b|c", {}},
    {"LoadGameBarAtTheSeparatorIsNotTheOne", "app://loadgame|x|y", PageCommand::LoadGame, "x", "y", {}},
    {"LoadGameTooShort", "app://loadgame?", PageCommand::LoadGame, {}, {}, {}},
    {"PositionsBeforeTheNameAreNotRead", "xxxxxxloadgame?a|b", PageCommand::LoadGame, "a", "b", {}},
    {"OpenUrls",
     "app://openurls|http://127.0.0.1/a?b=1#c",
     PageCommand::OpenUrls,
     {},
     {},
     "http://127.0.0.1/a?b=1#c"},
    {"OpenUrlsWithoutBar", "app://openurls?http://x/", PageCommand::OpenUrls, {}, {}, {}},
    {"DelCache", "app://delcache", PageCommand::DelCache, {}, {}, {}},
    {"ExitGame", "app://exitgame?whatever", PageCommand::ExitGame, {}, {}, {}},
    {"NameIsCaseSensitive", "app://LoadGame?a|b", PageCommand::Unknown, {}, {}, {}},
    {"OtherName", "app://download?a|b", PageCommand::Unknown, {}, {}, {}},
    {"Short", "app:", PageCommand::Unknown, {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Addresses, PageCommands, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Escapes decode as UTF-8 bytes, including escaped plain letters like %41. A text of 303
// characters is returned without decoding.
TEST(AccountText, PercentEscapesAreUtf8) {
    EXPECT_EQ(DecodeAccountText("s1-%E5%BC%A0%E4%B8%89"), QStringLiteral("s1-张三"));
    EXPECT_EQ(DecodeAccountText("S1-plain"), "S1-plain");
    EXPECT_EQ(DecodeAccountText("S1%2D%41b"), "S1-Ab");
    const QString tooLong = "s-" + QString(300, 'a') + "%41";
    EXPECT_EQ(DecodeAccountText(tooLong), tooLong) << "does not fit the decoding buffer";
}

struct SplitCase {
    QString decoded;
    QString server;
    QString account;
};

class AccountSplit : public testing::TestWithParam<SplitCase> {};

// The last hyphen splits the server from the account; without a hyphen the server is empty.
TEST_P(AccountSplit, AtTheLastHyphen) {
    const LoginAccount account = SplitAccountText(GetParam().decoded);
    EXPECT_EQ(account.server, GetParam().server);
    EXPECT_EQ(account.account, GetParam().account);
}

// When the text holds the closing bracket, the server starts after it; in the longer case, its six
// characters are kept to four.
INSTANTIATE_TEST_SUITE_P(Texts, AccountSplit,
                         testing::Values(SplitCase{"S1-alice", "S1", "alice"}, SplitCase{"a-b-c", "a-b", "c"},
                                         SplitCase{"alice", "", "alice"}, SplitCase{"-alice", "", "alice"},
                                         SplitCase{"S1-", "S1", ""},
                                         SplitCase{QStringLiteral("《区服》一区二三四五-玩家"),
                                                   QStringLiteral("一区二三"), QStringLiteral("玩家")},
                                         SplitCase{QStringLiteral("》一-玩家"), QStringLiteral("一"),
                                                   QStringLiteral("玩家")}));

// Any occurrence of about:blank, even inside a query, stops the address from opening.
TEST(OpenUrls, BlankPagesOpenNothing) {
    EXPECT_TRUE(OpensInPlayersBrowser("http://127.0.0.1/forum"));
    EXPECT_FALSE(OpensInPlayersBrowser("about:blank"));
    EXPECT_FALSE(OpensInPlayersBrowser("http://x/?next=about:blank"));
}

}  // namespace
