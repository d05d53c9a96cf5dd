#include "DeleteList.h"

#include "TestPackage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DeleteList, DeletesNamedFilesAndNothingOutside) {
    QTemporaryDir dir;
    const QString program = dir.filePath("program/");
    const QString longName = QString(127, u'p');
    // A line longer than 127 bytes is read as two names.
    const QStringList deleted = {u"old.txt"_s, u"sub/gone.dll"_s, u"中.txt"_s, longName, u"q.txt"_s};
    const QStringList kept = {u"keep.txt"_s, u"sub/keep.dll"_s, longName + u"q.txt"_s};
    for (const QString& name : deleted + kept) {
        WriteFile(program + name, "x");
    }
    WriteFile(dir.filePath("outside.txt"), "x");
    WriteFile(program + "deletelst.htm",
              "old.txt\r\nsub\\gone.dll\r\n\xd6\xd0.txt\r\n..\\outside.txt\r\n"
              "sub\\..\\..\\outside.txt\r\n/etc/hostname\r\nC:\\outside.txt\r\n"
              "missing.txt\r\n\r\nsub\r\n" +
                  QByteArray(127, 'p') + "q.txt\r\n");
    int announced = 0;
    FileOperations operations([&](int operation) { EXPECT_EQ(operation, announced++); });

    ApplyDeleteList(program + "deletelst.htm", program, operations);

    for (const QString& name : deleted) {
        EXPECT_FALSE(QFile::exists(program + name)) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(program + name)) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("outside.txt")));
    EXPECT_TRUE(QFile::exists(program + "sub"));
    // Announced before and after each deletion tried: the five, "missing.txt" and "sub".
    EXPECT_EQ(announced, 2 * 7);
}

}  // namespace
