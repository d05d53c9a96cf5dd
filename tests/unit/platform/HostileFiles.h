#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What may stand at the path of a profile or registry file in place of the one the launcher
// wrote, each planted for real. `content` is a small file in the format under test: the plain
// files of a row hold it, padded with trailing spaces (which neither format reads) to the row's
// size; a link's target lies in a folder "elsewhere" beside the path.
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

// Runs `call` on a thread of its own; false when it took longer than a few seconds, which leaves
// room for a file at the cap under the sanitizers. A call stuck on a pipe at `path` is then freed
// by opening and closing the pipe's ends, so that the fault fails the test instead of hanging it.
bool ReturnsAtOnce(const std::function<void()>& call, const QString& path);
