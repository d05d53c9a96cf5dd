/*
 * Checks that DeletionsOf keeps only names that resolve below the program folder, dropping empty
 * lines, "." and names climbing out or absolute, turns backslashes into slashes, and reads a
 * 132-byte line as its first 127 bytes plus the rest.
 */
#include "DeleteList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeleteList, NamesFilesBelowTheProgramFolderOnly) {
    const QString program = u"/games/vek/"_s;
    const QString longName = QString(127, u'p');
    const QByteArray list =
        "old.txt\r\nsub\\gone.dll\r\n\xd6\xd0.txt\r\n..\\outside.txt\r\n"
        "sub\\..\\..\\outside.txt\r\n/etc/hostname\r\nC:\\outside.txt\r\n"
        "missing.txt\r\n\r\n.\r\n.\\\r\nsub\r\n" +
        QByteArray(127, 'p') + "q.txt\r\n";

    // A line longer than 127 bytes is read as two names.
    EXPECT_EQ(DeletionsOf(list, program),
              (QStringList{program + u"old.txt"_s, program + u"sub/gone.dll"_s, program + u"中.txt"_s,
                           program + u"missing.txt"_s, program + u"sub"_s, program + longName,
                           program + u"q.txt"_s}));
}

}  // namespace
