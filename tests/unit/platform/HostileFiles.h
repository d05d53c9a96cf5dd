#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What may stand at the path of a profile or registry file in place of the one the launcher
// wrote, each planted for real. `content` is a small file in the format under test, which the
// plain files of a row hold; a link's target lies in a folder "elsewhere" beside the path.
struct HostileFile {
    const char* name;
    std::function<void(const QString& path, const QByteArray& content)> plant;
    bool readable;  // a read sees `content`; otherwise it sees no file at all
    bool writable;  // otherwise every write fails and changes nothing
};

void PrintTo(const HostileFile& row, std::ostream* out);

const std::vector<HostileFile>& HostileFiles();

// What stands at `path`, told exactly enough to see any change: a plain file by its inode, mode,
// size and digest, a folder by what it holds, a link by its target and what stands there.
std::string DescribePath(const QString& path);
