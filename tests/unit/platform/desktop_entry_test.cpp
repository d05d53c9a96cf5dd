/*
 * Checks how DesktopEntry fields turn into desktop-entry text and how writeDesktopEntry puts that
 * text on disk. Arguments with blanks, quotes, shell-special characters or no characters at all
 * are quoted and escaped twice, while plain ones stay bare. A value holding a control character
 * makes the text empty and stops any file from being written. TempHome gives each file test its
 * own folder.
 */
#include "platform/DesktopEntry.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

// Escaping happens in two rounds. C:\vek first becomes C:\\vek for the quoting, then C:\\\\vek
// when backslashes are escaped again, so four backslashes are written. Each $, ` and " likewise
// gains an escaped backslash. A percent sign is always doubled, and an empty argument becomes "".
TEST(DesktopEntry, ExecArgumentsAreQuotedWhenTheyMustBeAndEscapedTwice) {
    const struct {
        QString argument;
        QString written;
    } cases[] = {
        {"/vekD", "/vekD"},
        {"/opt/vek/vek", "/opt/vek/vek"},
        {"a=b,c:d@e+f", "a=b,c:d@e+f"},
        {"it's", R"("it's")"},
        {"a;b", R"("a;b")"},
        {"/home/p/Program Files/vek/vek", R"("/home/p/Program Files/vek/vek")"},
        {R"(say "hi")", R"("say \\"hi\\"")"},
        {"$HOME`id`", R"("\\$HOME\\`id\\`")"},
        {R"(C:\vek)", R"("C:\\\\vek")"},
        {"100%u", "100%%u"},
        {"100% u", R"("100%% u")"},
        {"", R"("")"},
    };
    // The argument is streamed on failure so the failing row can be told apart.
    for (const auto& row : cases) {
        EXPECT_EQ(desktopExecArgument(row.argument), row.written) << row.argument.toStdString();
    }
}

// The program path is quoted because it holds a blank, while the field code %u follows it raw,
// without the quoting or percent-doubling an argument gets. Keys left unset, such as Path and
// Comment, are left out.
TEST(DesktopEntry, AHandlerEntryNamesItsTypeAndTakesTheAddressUnquoted) {
    DesktopEntry handler;
    handler.name = "Vantor Vektra";
    handler.program = "/opt/Program Files/vek";
    handler.fieldCode = "%u";
    handler.icon = "/icons/vek.png";
    handler.mimeType = "x-scheme-handler/vekvantor;";
    handler.noDisplay = true;
    EXPECT_EQ(desktopEntryText(handler),
              "[Desktop Entry]\nType=Application\nName=Vantor Vektra\n"
              "Exec=\"/opt/Program Files/vek\" %u\nIcon=/icons/vek.png\n"
              "MimeType=x-scheme-handler/vekvantor;\nNoDisplay=true\n");
}

TEST(DesktopEntry, AShortcutHasItsArgumentsFolderAndComment) {
    DesktopEntry link;
    link.name = "Vektra";
    link.program = "/opt/vek/vek";
    link.arguments = {"/vekD"};
    link.workingFolder = "/opt/vek";
    link.comment = "Vektra";
    EXPECT_EQ(desktopEntryText(link),
              "[Desktop Entry]\nType=Application\nName=Vektra\n"
              "Exec=/opt/vek/vek /vekD\nPath=/opt/vek\nComment=Vektra\n");
}

// An argument holding a newline could add a line of its own, so the whole entry is refused: the
// text is empty, writeDesktopEntry returns false and no file appears. The loop shows that carriage
// return, tab and DEL in the working folder are refused the same way.
TEST(DesktopEntry, AControlCharacterInAnyValueWritesNothing) {
    TempHome home;
    DesktopEntry link;
    link.name = "Vektra";
    link.program = "/opt/vek/vek";
    link.arguments = {"/vekD\nExec=/bin/sh"};
    const QString path = home.filePath("Vektra.desktop");
    EXPECT_TRUE(desktopEntryText(link).isEmpty());
    EXPECT_FALSE(writeDesktopEntry(path, link));
    EXPECT_FALSE(QFile::exists(path));
    link.arguments.clear();
    for (const QString& folder : QStringList{"/opt\r/vek", "/opt\t/vek", QString("/opt") + QChar(0x7f)}) {
        link.workingFolder = folder;
        EXPECT_FALSE(writeDesktopEntry(path, link)) << folder.toStdString();
    }
}

// The file must be executable by its owner and must hold exactly desktopEntryText, encoded as
// UTF-8.
TEST(DesktopEntry, IsWrittenExecutableAsDesktopsRequire) {
    TempHome home;
    DesktopEntry link;
    link.name = "Vektra";
    link.program = "/opt/vek/vek";
    const QString path = home.filePath("Vektra.desktop");
    ASSERT_TRUE(writeDesktopEntry(path, link));
    EXPECT_TRUE(QFile::permissions(path) & QFile::ExeOwner);
    EXPECT_EQ(home.readFile("Vektra.desktop"), desktopEntryText(link).toUtf8());
}
