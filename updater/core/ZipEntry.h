#pragma once

#include <QByteArrayView>
#include <QString>

// What the package's zip entries say about themselves, read without touching any file.

// Windows file attributes (FILE_ATTRIBUTE_*), the values the unpacking rules test.
enum ZipFileAttribute : unsigned {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,
    kAttributeSystem = 0x04,
    kAttributeDirectory = 0x10,
    kAttributeArchive = 0x20,
};

// The entry's path below the unpacking folder, still with the publisher's separators: the
// stored bytes decoded (UTF-8 when every byte from 0x80 up belongs to a well-formed sequence,
// else the ANSI code page), then stripped of drives, leading separators and anything that
// climbs with "..". Empty when nothing is left or the name is longer than 260 characters:
// the entry is not unpacked.
QString ZipEntryName(QByteArrayView stored);

// True when the stored name holds a control character, NUL among them. The file system would
// read such a name otherwise than the checks here do ("..\0" is ".." to it), and no packer
// writes one: the package is refused.
bool HasControlCharacter(QByteArrayView stored);

// True for an entry that stands for a folder: its attributes say "directory" (whatever else
// they say), or its name ends with a separator.
bool IsFolderEntry(const QString& name, unsigned attributes);

// The entry's Windows attributes: from the low byte of the external attributes when the zip
// was made on a host that stores them (host byte 0, 7, 11 or 14), else from the Unix mode.
unsigned ZipEntryAttributes(unsigned versionMadeBy, unsigned externalAttributes);

// The permission bits an unpacked file gets: the Unix mode of an entry made on Unix, so a
// program stays runnable, else 0644. The owner can always read and write it.
unsigned ZipEntryMode(unsigned versionMadeBy, unsigned externalAttributes);
