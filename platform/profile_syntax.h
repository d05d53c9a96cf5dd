#pragma once

#include "platform/profile_lines.h"

#include <QString>
#include <QStringView>

namespace profile {

// What one decoded line of a profile file means. Comments (';' as the first non-blank),
// lines without '=' and anything else are Other: never a key, never the end of a section.
struct Entry {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

Entry parseLine(QStringView line);

// Where a section and a key are. Only the first header of the section is searched, so the
// keys under a repeated header are invisible, and the first line of the key wins.
struct Place {
    qsizetype section = -1;    // the header line, -1 when the section is missing
    qsizetype key = -1;        // the key's line, -1 when missing
    qsizetype lastEntry = -1;  // the section's last key line, else its header
    QString value;
};

// Names are matched without regard to ASCII case; the launcher's names are all ASCII.
Place locate(const Lines& lines, QStringView section, QStringView key);

}  // namespace profile
