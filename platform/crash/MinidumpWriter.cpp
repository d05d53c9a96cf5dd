/*
 * Writes one crash as a minidump file. It snapshots the process, composes the whole image in
 * memory with a description of the machine, and only then writes it. The returned MinidumpOutcome
 * gives the step that failed and its errno, or the counts and size of what was written.
 */
#include "platform/crash/Minidump.h"

#include "platform/crash/MinidumpComposition.h"
#include "platform/crash/ProcessSnapshot_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Repeats write until every byte is out, retrying after EINTR and resuming after short writes. A
// write that returns 0 sets errno to EIO so the caller still gets a cause.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

MinidumpOutcome WriteMinidump(const CrashMessage& crash, const std::string& path) {
    MinidumpOutcome outcome;
    // An attach failure ends the call before anything is composed or a file created.
    const ProcessSnapshot snapshot = TakeProcessSnapshot(crash);
    outcome.heldMicroseconds = snapshot.heldMicroseconds;
    if (snapshot.attachError != 0) {
        outcome.status = MinidumpOutcome::Status::CannotAttach;
        outcome.error = snapshot.attachError;
        return outcome;
    }
    const MinidumpImage image = ComposeMinidump(crash, snapshot, DescribeSystem());
    outcome.threads = snapshot.threads.size();
    outcome.memoryRanges = snapshot.memory.size();
    // O_NOFOLLOW refuses a symlink as the last path component, O_TRUNC replaces an older dump, and
    // 0600 leaves the file readable only by its owner.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        outcome.status = MinidumpOutcome::Status::CannotCreateFile;
        outcome.error = errno;
        return outcome;
    }
    const bool written = WriteAll(fd, image.bytes());
    // Saved before close, which may overwrite errno. If the write succeeded but close failed, the
    // close's errno is reported instead.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        // Half a dump only misleads whoever opens it.
        outcome.status = MinidumpOutcome::Status::WriteFailed;
        outcome.error = written ? errno : writeError;
        unlink(path.c_str());
        return outcome;
    }
    outcome.status = MinidumpOutcome::Status::Written;
    outcome.bytes = image.bytes().size();
    return outcome;
}
