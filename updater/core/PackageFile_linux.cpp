/*
 * Linux versions of the package file helpers. Each descriptor is opened without following a link,
 * and then fstat checks the file that was actually opened before a QFile takes the descriptor
 * over. Writers are unbuffered, so every write goes straight to the file. ReadPackageFile copies a
 * file into anonymous private memory that PackageBytes owns and unmaps when it is destroyed.
 */
#include "PackageFile.h"

#include "DurableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool CreatePackageFile(const QString& path, QFile& file) {
    const int descriptor = CreateFreshFile(QFile::encodeName(path));
    if (descriptor < 0) {
        return false;
    }
    // AutoCloseHandle gives the descriptor to the QFile, so this function closes it itself only
    // when open fails.
    if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool OpenPackageFileToContinue(const QString& path, quint64 size, QFile& file) {
    // O_NONBLOCK stops open from waiting when a FIFO sits at the path, and the S_ISREG check below
    // then refuses it.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    // Only a part of exactly the recorded size is continued: with 40960 bytes recorded and 40961
    // on disk, the answer is false.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || quint64(status.st_size) != size ||
        !file.open(descriptor, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

std::optional<quint64> PackageFileSize(const QString& path) {
    struct stat status {};
    // lstat describes a link itself rather than its target, so a link never counts as a regular
    // file here.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return quint64(status.st_size);
}

namespace {

// 2 MiB, the boundary to which the large-page arithmetic below rounds.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

PackageBytes::~PackageBytes() {
    if (m_mapping) {
        ::munmap(m_mapping, m_mapped);
    }
}

PackageBytes::PackageBytes(PackageBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_mapping(std::exchange(other.m_mapping, nullptr)),
      m_mapped(std::exchange(other.m_mapped, 0)) {}

PackageBytes& PackageBytes::operator=(PackageBytes&& other) noexcept {
    if (this != &other) {
        // The object's previous memory moves into `old`, whose destructor unmaps it when this
        // block ends.
        PackageBytes old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

std::optional<PackageBytes> ReadPackageFile(const QString& path, qint64 limit) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // Type and size come from the opened descriptor, so they describe the very file that is read,
    // and a file over `limit` takes no memory.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Memory of its own, in large pages where the system has them: a package read into small
    // ones spends more on their faults than on the copy.
    PackageBytes bytes;
    bytes.m_size = qsizetype(status.st_size);
    const bool large = std::size_t(status.st_size) >= kLargePage;
    // Room to start on a large page's boundary; a small file takes what it needs.
    bytes.m_mapped = large ? (std::size_t(status.st_size) + 2 * kLargePage - 1) / kLargePage * kLargePage
                           : std::max<std::size_t>(std::size_t(status.st_size), 1);
    void* mapping =
        ::mmap(nullptr, bytes.m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        ::close(descriptor);
        return std::nullopt;
    }
    bytes.m_mapping = mapping;
    const auto base = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t start = large ? (base + kLargePage - 1) / kLargePage * kLargePage : base;
    bytes.m_data = reinterpret_cast<char*>(start);
    if (large) {
        ::madvise(bytes.m_data, bytes.m_mapped - (start - base), MADV_HUGEPAGE);
    }
    const qint64 filled = ReadAll(descriptor, bytes.m_data, bytes.m_size);
    ::close(descriptor);
    // A file cut short while it was read is not the file that was announced.
    if (filled != bytes.m_size) {
        // Returning here destroys `bytes`, and its destructor unmaps the memory taken above.
        return std::nullopt;
    }
    return bytes;
}
