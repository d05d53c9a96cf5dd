/*
 * Reads Linux /proc files to measure process memory: PssKib takes the Pss figure from a process's
 * smaps_rollup. UniqueKib collects each process's mappings that have resident pages from smaps,
 * reads their pagemap entries, and marks each physical frame in one bitmap shared by all the pids,
 * so a frame mapped by several processes counts once. It returns the counted pages in KiB, or -1
 * when no frame number could be read.
 */
#include "ProcessMemory.h"

#include <QFile>
#include <QPair>

#include <unistd.h>

#include <algorithm>
#include <vector>

qint64 PssKib(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            // "Pss:    1234 kB" gives "1234" and then 1234; a line that doesn't parse gives 0.
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

qint64 UniqueKib(const QList<qint64>& pids) {
    // Each pagemap entry is 8 bytes: bit 63 says the page is present, and bits 0 to 54 hold its
    // frame number.
    constexpr quint64 kPresent = 1ULL << 63;
    constexpr quint64 kFrameMask = (1ULL << 55) - 1;
    const quint64 pageSize = static_cast<quint64>(sysconf(_SC_PAGESIZE));
    std::vector<quint64> seen;  // one bit per frame
    qint64 pages = 0;
    bool anyFrame = false;
    std::vector<quint64> entries(16384);
    for (const qint64 pid : pids) {
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
        QFile pagemap(QStringLiteral("/proc/%1/pagemap").arg(pid));
        if (!smaps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            continue;
        }
        // Only mappings with resident pages: the engine reserves gigabytes it never touches.
        QList<QPair<quint64, quint64>> ranges;
        quint64 start = 0;
        quint64 end = 0;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            const QByteArray first = line.left(line.indexOf(' '));
            // Field lines such as "Rss:" apply to the range from the last header line, which
            // starts with "start-end" in hex.
            if (first.endsWith(':')) {
                if (first == "Rss:" && line.mid(4).trimmed().split(' ').value(0).toLongLong() > 0) {
                    ranges.append({start, end});
                }
                continue;
            }
            const QList<QByteArray> bounds = first.split('-');
            if (bounds.size() == 2) {
                start = bounds[0].toULongLong(nullptr, 16);
                end = bounds[1].toULongLong(nullptr, 16);
            }
        }
        for (const auto& [from, to] : ranges) {
            // Page indexes are address / pageSize, and each entry sits at index * 8. For example,
            // 0x400000-0x402000 with 4096-byte pages gives pages 1024 and 1025.
            for (quint64 page = from / pageSize; page < to / pageSize;) {
                const quint64 count = std::min<quint64>(entries.size(), to / pageSize - page);
                if (!pagemap.seek(static_cast<qint64>(page * 8))) {
                    break;
                }
                const qint64 bytes =
                    pagemap.read(reinterpret_cast<char*>(entries.data()), static_cast<qint64>(count * 8));
                if (bytes <= 0) {
                    break;
                }
                for (qint64 i = 0; i < bytes / 8; ++i) {
                    const quint64 frame = entries[i] & kFrameMask;
                    // Without the right to read frame numbers, the kernel reports them as zero, so
                    // anyFrame stays false.
                    if (!(entries[i] & kPresent) || frame == 0) {
                        continue;
                    }
                    anyFrame = true;
                    if (seen.size() <= frame / 64) {
                        seen.resize(frame / 64 + 1 + 4096);
                    }
                    quint64& word = seen[frame / 64];
                    if (!(word & (1ULL << (frame % 64)))) {
                        word |= 1ULL << (frame % 64);
                        ++pages;
                    }
                }
                // This advances by the entries actually read, so a short read resumes where it
                // stopped.
                page += static_cast<quint64>(bytes / 8);
            }
        }
    }
    // For example, 1000 pages of 4096 bytes give 4000 KiB.
    return anyFrame ? pages * static_cast<qint64>(pageSize / 1024) : -1;
}
