/*
 * Plants real hostile entries at the path of a profile or registry file, so platform tests can
 * check that their readers and writers reject them, and provides helpers that judge the results.
 * Each row's plant function creates a file, pipe, folder or symbolic link, with link targets
 * placed in an "elsewhere" folder beside the path. Its readable and writable flags give the
 * outcome the code under test must show. DescribePath lets a test compare a path before and after
 * a call, and ReturnsAtOnce runs a call with a time limit and frees one stuck on a pipe.
 */
#include "HostileFiles.h"

#include "platform/state_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Same file name inside an "elsewhere" subfolder of the path's own folder: "/t/profile" gives
// "/t/elsewhere/profile".
QString elsewhere(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("elsewhere/") + info.fileName());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Fills with spaces until the result is exactly size bytes; the content must not be longer than
// size.
QByteArray padded(const QByteArray& content, qsizetype size) {
    return content + QByteArray(size - content.size(), ' ');
}

// Creates only the target's folder, never the target itself, so a row that writes no target gets a
// dangling link.
void linkElsewhere(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere(path)).path()));
    ASSERT_TRUE(QFile::link(elsewhere(path), path));
}

}  // namespace

void PrintTo(const HostileFile& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<HostileFile>& HostileFiles() {
    // Built once on first use and shared by every caller for the rest of the run.
    static const std::vector<HostileFile> rows = {
        {"PlainFile", [](const QString& path, const QByteArray& content) { writeFile(path, content); }, true,
         true},
        {"PlainFileAtTheCap",
         [](const QString& path, const QByteArray& content) {
             // Exactly kMostBytes bytes must still be accepted, while one byte more, in the next
             // row, must be refused.
             writeFile(path, padded(content, state_file::kMostBytes));
         },
         true, true},
        {"PlainFileOverTheCap",
         [](const QString& path, const QByteArray& content) {
             writeFile(path, padded(content, state_file::kMostBytes + 1));
         },
         false, false},
        {"Pipe",
         [](const QString& path, const QByteArray&) {
             // Opening a pipe to read blocks until a writer appears, which is why tests run calls
             // through ReturnsAtOnce.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         false, false},
        {"Folder", [](const QString& path, const QByteArray&) { ASSERT_TRUE(QDir().mkdir(path)); }, false,
         false},
        {"LinkToAPlainFile",
         [](const QString& path, const QByteArray& content) {
             writeFile(elsewhere(path), content);
             linkElsewhere(path);
         },
         true, false},
        // The link itself is small: what decides is the size of what it leads to.
        {"LinkToAPlainFileOverTheCap",
         [](const QString& path, const QByteArray& content) {
             writeFile(elsewhere(path), padded(content, state_file::kMostBytes + 1));
             linkElsewhere(path);
         },
         false, false},
        // Its folder exists, so a write that followed the link would make the file there.
        {"LinkToNothing", [](const QString& path, const QByteArray&) { linkElsewhere(path); }, false, false},
    };
    return rows;
}

// Uses lstat so that a link is described as a link rather than followed. A plain file's inode is
// included, so replacing it with an identical copy still shows as a change.
std::string DescribePath(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        return "nothing";
    }
    if (S_ISLNK(status.st_mode)) {
        char target[PATH_MAX];
        // readlink does not add a terminating NUL, so the text is cut at the returned length, and
        // a failure (-1) is clamped to an empty target.
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        const QString to = QFile::decodeName(QByteArray(target, qMax<ssize_t>(length, 0)));
        // A relative target is resolved against the link's own folder; an absolute one is kept
        // unchanged.
        return "link to " + to.toStdString() + " (" +
               DescribePath(QFileInfo(path).dir().absoluteFilePath(to)) + ")";
    }
    if (S_ISDIR(status.st_mode)) {
        const QDir folder(path);
        std::string text = "folder {";
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        // Hidden and system entries are listed too, sorted by name, so the text is the same on
        // every run.
        for (const QString& entry : folder.entryList(all, QDir::Name)) {
            text += entry.toStdString() + ": " + DescribePath(folder.filePath(entry)) + "; ";
        }
        return text + "}";
    }
    if (S_ISREG(status.st_mode)) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        return "file " + std::to_string(status.st_ino) + ", mode " + std::to_string(status.st_mode) + ", " +
               std::to_string(bytes.size()) + " bytes, " +
               QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    }
    return S_ISFIFO(status.st_mode) ? "pipe" : "something else";
}

bool ReturnsAtOnce(const std::function<void()>& call, const QString& path) {
    std::promise<void> returned;
    const std::future<void> done = returned.get_future();
    // Captures by reference, which holds because the thread is always joined before the function
    // returns.
    std::thread thread([&] {
        call();
        returned.set_value();
    });
    // Waits five seconds, leaving room for a file at the cap under the sanitizers; this alone
    // decides the result.
    const bool atOnce = done.wait_for(5s) == std::future_status::ready;
    const QByteArray name = QFile::encodeName(path);
    // Keeps freeing the call until it finishes, so that a stuck call fails the test instead of
    // hanging it.
    while (done.wait_for(10ms) != std::future_status::ready) {
        // Holding both ends frees an open waiting for the other end; letting go of them ends a
        // read waiting for bytes.
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    thread.join();
    return atOnce;
}
