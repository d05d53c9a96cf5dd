/*
 * Lays a minidump out in one growing image. First come a placeholder header and a zeroed stream
 * directory, then all captured memory, then every thread's register context, then each planned
 * stream's data. Each directory entry, and finally the header, is overwritten once its location is
 * known. Composer keeps the RVAs of the memory pieces and contexts so that the thread, memory-list
 * and exception streams can point back at them; memory and contexts must therefore be appended
 * before any stream.
 */
#include "platform/crash/MinidumpComposition.h"

#include "platform/crash/MinidumpContext.h"
#include "platform/crash/MinidumpFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

// Memory first, 16-aligned as debuggers like it, then the contexts, then the stream records.
constexpr std::size_t kMemoryAlignment = 16;

minidump::LocationDescriptor Location(std::uint32_t rva, std::size_t size) {
    // Minidump locations put the size before the RVA; the size is truncated to 32 bits.
    return {static_cast<std::uint32_t>(size), rva};
}

class Composer {
public:
    Composer(const CrashMessage& crash, const ProcessSnapshot& snapshot, const SystemDescription& system)
        : m_crash(crash), m_snapshot(snapshot), m_system(system) {}

    MinidumpImage compose() {
        planStreams();
        // The image is empty here, so this placeholder sits at RVA 0, where the filled header is
        // written at the end.
        m_image.appendRecord(minidump::Header{});
        // One zeroed entry per planned stream reserves the directory's space; planStreams must
        // already have fixed the count.
        const std::vector<minidump::Directory> directory(m_streams.size());
        const std::uint32_t directoryRva =
            m_image.append(directory.data(), directory.size() * sizeof(minidump::Directory), 4);
        appendMemory();
        appendContexts();
        for (std::size_t i = 0; i < m_streams.size(); ++i) {
            // Each stream writer appends its data after everything before it and returns where the
            // data went.
            const minidump::LocationDescriptor location = (this->*m_streams[i].append)();
            m_image.overwrite(directoryRva + static_cast<std::uint32_t>(i * sizeof(minidump::Directory)),
                              minidump::Directory{m_streams[i].type, location});
        }
        minidump::Header header{};
        header.signature = minidump::kSignature;
        header.version = minidump::kVersion;
        header.numberOfStreams = static_cast<std::uint32_t>(m_streams.size());
        header.streamDirectoryRva = directoryRva;
        // Seconds of the crash's wall-clock time, truncated to 32 bits.
        header.timeDateStamp = static_cast<std::uint32_t>(m_crash.time.tv_sec);
        header.flags = minidump::kNormalDump;
        m_image.overwrite(0, header);
        // Moving the image out leaves the Composer spent, so it serves a single compose call.
        return std::move(m_image);
    }

private:
    using StreamWriter = minidump::LocationDescriptor (Composer::*)();
    struct Stream {
        std::uint32_t type;
        StreamWriter append;
    };

    void planStreams() {
        m_streams = {{minidump::kThreadListStream, &Composer::appendThreadList},
                     {minidump::kModuleListStream, &Composer::appendModuleList},
                     {minidump::kMemoryListStream, &Composer::appendMemoryList},
                     {minidump::kExceptionStream, &Composer::appendException},
                     {minidump::kSystemInfoStream, &Composer::appendSystemInfo},
                     {minidump::kMiscInfoStream, &Composer::appendMiscInfo},
                     {minidump::kLinuxMapsStream, &Composer::appendMaps}};
        // Optional streams get a directory entry only when their text is present, so their writers
        // below dereference without a check.
        if (m_snapshot.status) {
            m_streams.push_back({minidump::kLinuxProcStatusStream, &Composer::appendStatus});
        }
        if (m_system.osRelease) {
            m_streams.push_back({minidump::kLinuxLsbReleaseStream, &Composer::appendOsRelease});
        }
        if (m_snapshot.auxv) {
            m_streams.push_back({minidump::kLinuxAuxvStream, &Composer::appendAuxv});
        }
        if (!uncaughtExceptionType().empty()) {
            m_streams.push_back({minidump::kCommentStreamA, &Composer::appendComment});
        }
    }

    // The packet came from a broken process: its text need not be terminated.
    std::string uncaughtExceptionType() const {
        // With no terminator, the whole 128-byte field is taken.
        return std::string(m_crash.exceptionType,
                           strnlen(m_crash.exceptionType, sizeof m_crash.exceptionType));
    }

    void appendMemory() {
        for (const CapturedMemory& piece : m_snapshot.memory) {
            const std::uint32_t rva =
                m_image.append(piece.bytes.data(), piece.bytes.size(), kMemoryAlignment);
            // Each piece keeps its original start address next to where its bytes landed, for the
            // memory list and stackOf.
            m_memory.push_back({piece.begin, Location(rva, piece.bytes.size())});
        }
    }

    void appendContexts() {
        for (const ThreadSnapshot& thread : m_snapshot.threads) {
            const minidump::ContextAmd64 context =
                thread.tid == m_crash.tid ? ContextAtSignal(m_crash, thread) : ContextFromPtrace(thread);
            m_contexts.push_back(Location(m_image.appendRecord(context, kMemoryAlignment), sizeof context));
        }
    }

    // The copied stretch of a thread's stack: within the piece of memory that holds its start.
    minidump::MemoryDescriptor stackOf(const ThreadSnapshot& thread) const {
        if (!thread.stack) {
            return {};
        }
        // The first piece overlapping the stack range wins, and the descriptor points into that
        // piece's bytes. A piece at 0x1000 holding 0x3000 bytes and a stack [0x2000, 0x5000) give
        // start 0x2000, RVA piece + 0x1000 and size 0x2000.
        for (const minidump::MemoryDescriptor& piece : m_memory) {
            const std::uint64_t pieceEnd = piece.startOfMemoryRange + piece.memory.dataSize;
            const std::uint64_t begin = std::max(piece.startOfMemoryRange, thread.stack->begin);
            const std::uint64_t end = std::min(pieceEnd, thread.stack->end);
            if (begin < end) {
                const auto skipped = static_cast<std::uint32_t>(begin - piece.startOfMemoryRange);
                return {begin, Location(piece.memory.rva + skipped, end - begin)};
            }
        }
        // A thread whose stack was not captured gets an empty descriptor.
        return {};
    }

    minidump::LocationDescriptor appendThreadList() {
        const auto count = static_cast<std::uint32_t>(m_snapshot.threads.size());
        // The stream is the 32-bit count followed directly by the records, which is what the
        // returned size covers.
        const std::uint32_t rva = m_image.appendRecord(count);
        for (std::size_t i = 0; i < m_snapshot.threads.size(); ++i) {
            const ThreadSnapshot& thread = m_snapshot.threads[i];
            minidump::Thread record{};
            record.threadId = static_cast<std::uint32_t>(thread.tid);
            // fs_base, the x86-64 thread pointer, goes in the TEB field.
            record.teb = thread.registers.fs_base;
            record.stack = stackOf(thread);
            record.threadContext = m_contexts[i];
            m_image.appendRecord(record, 4);
        }
        return Location(rva, sizeof count + count * sizeof(minidump::Thread));
    }

    minidump::LocationDescriptor appendModuleList() {
        std::vector<minidump::Module> records;
        for (const LoadedModule& module : m_snapshot.modules) {
            minidump::Module record{};
            record.baseOfImage = module.begin;
            // Images larger than 4 GiB are reported at the 32-bit maximum.
            record.sizeOfImage = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                module.end - module.begin, std::numeric_limits<std::uint32_t>::max()));
            // Names and CodeView records are appended before the record array, because each record
            // must hold their RVAs before it is written.
            record.moduleNameRva = m_image.appendString(module.path);
            record.versionInfo.signature = minidump::kFixedFileInfoSignature;
            if (!module.buildId.empty()) {
                // The CodeView record is the build-ID signature followed directly by the raw ID
                // bytes, with no padding between them.
                const std::uint32_t cvRva = m_image.appendRecord(minidump::kBuildIdCvSignature, 4);
                m_image.append(module.buildId.data(), module.buildId.size(), 1);
                record.cvRecord =
                    Location(cvRva, sizeof minidump::kBuildIdCvSignature + module.buildId.size());
            }
            records.push_back(record);
        }
        const auto count = static_cast<std::uint32_t>(records.size());
        const std::uint32_t rva = m_image.appendRecord(count);
        m_image.append(records.data(), records.size() * sizeof(minidump::Module), 4);
        return Location(rva, sizeof count + records.size() * sizeof(minidump::Module));
    }

    minidump::LocationDescriptor appendMemoryList() {
        const auto count = static_cast<std::uint32_t>(m_memory.size());
        const std::uint32_t rva = m_image.appendRecord(count);
        m_image.append(m_memory.data(), m_memory.size() * sizeof(minidump::MemoryDescriptor), 4);
        return Location(rva, sizeof count + m_memory.size() * sizeof(minidump::MemoryDescriptor));
    }

    minidump::LocationDescriptor appendException() {
        minidump::ExceptionStream record{};
        record.threadId = static_cast<std::uint32_t>(m_crash.tid);
        // The signal number stands in the exception code, and si_code in the flags.
        record.exceptionRecord.exceptionCode = static_cast<std::uint32_t>(m_crash.signal);
        record.exceptionRecord.exceptionFlags = static_cast<std::uint32_t>(m_crash.code);
        record.exceptionRecord.exceptionAddress = m_crash.faultAddress;
        // The crashing thread is always first, and its context is the one from the signal.
        record.threadContext = m_contexts.front();
        return Location(m_image.appendRecord(record), sizeof record);
    }

    minidump::LocationDescriptor appendSystemInfo() {
        minidump::SystemInfo record = m_system.info;
        // The kernel string is stored where the CSD-version string goes.
        record.csdVersionRva = m_image.appendString(m_system.kernel);
        return Location(m_image.appendRecord(record), sizeof record);
    }

    minidump::LocationDescriptor appendMiscInfo() {
        minidump::MiscInfo record{};
        record.sizeOfInfo = sizeof record;
        record.flags1 = minidump::kMiscInfoProcessId;
        record.processId = static_cast<std::uint32_t>(m_crash.pid);
        if (m_snapshot.stat) {
            // The snapshot's times are in clock ticks. With 100 ticks a second, a start time of
            // 12345 becomes 123 seconds added to the boot time.
            const auto ticks = static_cast<std::uint64_t>(m_system.clockTicksPerSecond);
            record.flags1 |= minidump::kMiscInfoProcessTimes;
            record.processCreateTime =
                static_cast<std::uint32_t>(m_system.bootTime + m_snapshot.stat->startTime / ticks);
            record.processUserTime = static_cast<std::uint32_t>(m_snapshot.stat->userTime / ticks);
            record.processKernelTime = static_cast<std::uint32_t>(m_snapshot.stat->systemTime / ticks);
        }
        return Location(m_image.appendRecord(record), sizeof record);
    }

    minidump::LocationDescriptor appendText(const std::string& text) {
        // Text streams are raw bytes, 8-aligned, sized without a terminator unless the text itself
        // holds one.
        return Location(m_image.append(text.data(), text.size(), 8), text.size());
    }
    minidump::LocationDescriptor appendMaps() { return appendText(m_snapshot.maps); }
    minidump::LocationDescriptor appendStatus() { return appendText(*m_snapshot.status); }
    minidump::LocationDescriptor appendOsRelease() { return appendText(*m_system.osRelease); }
    minidump::LocationDescriptor appendAuxv() { return appendText(*m_snapshot.auxv); }
    // The only trace of what std::terminate was handed, as a comment readers show as is.
    minidump::LocationDescriptor appendComment() {
        // The explicit '\0' makes the comment's stored size include its terminator.
        return appendText("uncaught exception of type " + uncaughtExceptionType() + '\0');
    }

    const CrashMessage& m_crash;
    const ProcessSnapshot& m_snapshot;
    const SystemDescription& m_system;
    MinidumpImage m_image;
    std::vector<Stream> m_streams;
    std::vector<minidump::MemoryDescriptor> m_memory;
    std::vector<minidump::LocationDescriptor> m_contexts;
};

}  // namespace

MinidumpImage ComposeMinidump(const CrashMessage& crash, const ProcessSnapshot& snapshot,
                              const SystemDescription& system) {
    // A fresh Composer is built for each dump, so its RVA tables never carry over.
    return Composer(crash, snapshot, system).compose();
}
