// The updater's command line: split as a started program's line is split here, then read as
// the updater reads its values.
#include "FuzzCheck.h"
#include "UpdaterArguments.h"
#include "platform/cmdline.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList arguments = splitCommandLine(line);

    // Without quotes nothing is special but the blanks between arguments.
    if (!line.contains(u'"')) {
        static const QRegularExpression kBlanks(QStringLiteral("[ \t]+"));
        FuzzCheck(arguments == line.split(kBlanks, Qt::SkipEmptyParts), "an unquoted line split otherwise");
    }
    qsizetype characters = 0;
    for (const QString& argument : arguments) {
        characters += argument.size();
    }
    FuzzCheck(characters <= line.size(), "arguments longer than their line");

    // The updater finds its own path in front of the line it was started with.
    const std::optional<UpdaterArguments> values =
        ParseUpdaterArguments(QStringList{QStringLiteral("Update")} + arguments);
    if (values) {
        FuzzCheck(arguments.size() == 4, "updater values from another count of arguments");
        FuzzCheck(!values->tag.isEmpty() && values->tag != u"." && values->tag != u".." &&
                      !values->tag.contains(u'/') && !values->version.contains(u'/'),
                  "a tag or version that is a path");
        FuzzCheck(values->url.size() <= 511 && values->version.size() <= 63 &&
                      values->displayName.size() <= 127 && values->tag.size() <= 27,
                  "an updater value over its buffer");
    }
    return 0;
}
