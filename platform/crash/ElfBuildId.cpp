/*
 * Finds an ELF image's build ID by reading only through a MemoryReader. The ELF header gives the
 * segment table, the first loadable segment gives the load bias, and each note segment, read at
 * its biased address, is scanned note by note for the GNU build-ID note. Every size taken from the
 * image is bounded before anything is allocated or read.
 */
#include "platform/crash/ElfBuildId.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace {

// Bounds what a corrupt header can make us read; real segment tables and note segments are far
// smaller.
constexpr std::uint64_t kMaxTableSize = 64 * 1024;

std::vector<Elf64_Phdr> ReadSegments(const MemoryReader& read, std::uint64_t imageBase,
                                     const Elf64_Ehdr& header) {
    const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * header.e_phentsize;
    if (tableSize > kMaxTableSize) {
        return {};
    }
    std::vector<std::uint8_t> table(tableSize);
    if (read(imageBase + header.e_phoff, table.data(), table.size()) != table.size()) {
        return {};
    }
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Only the standard Phdr prefix of each entry is copied, so larger entries are accepted;
        // ReadBuildId has already rejected smaller ones.
        std::memcpy(&segments[i], table.data() + i * header.e_phentsize, sizeof(Elf64_Phdr));
    }
    return segments;
}

std::vector<std::uint8_t> BuildIdInNotes(const std::vector<std::uint8_t>& notes, std::uint64_t alignment) {
    // Rounds up to the note alignment, which must be a power of two: with 4, a 5-byte name takes 8
    // bytes.
    const auto aligned = [alignment](std::uint64_t size) {
        return (size + alignment - 1) & ~(alignment - 1);
    };
    std::uint64_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr note{};
        std::memcpy(&note, notes.data() + at, sizeof note);
        const std::uint64_t name = at + sizeof note;
        const std::uint64_t description = name + aligned(note.n_namesz);
        const std::uint64_t next = description + aligned(note.n_descsz);
        // A note running past the segment ends the scan rather than reading outside the buffer.
        if (next > notes.size()) {
            break;
        }
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
            std::memcmp(notes.data() + name, ELF_NOTE_GNU, 4) == 0) {
            std::vector<std::uint8_t> buildId(note.n_descsz);
            std::memcpy(buildId.data(), notes.data() + description, buildId.size());
            return buildId;
        }
        at = next;
    }
    return {};
}

}  // namespace

std::vector<std::uint8_t> ReadBuildId(const MemoryReader& read, std::uint64_t imageBase) {
    Elf64_Ehdr header{};
    if (read(imageBase, &header, sizeof header) != sizeof header ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize < sizeof(Elf64_Phdr)) {
        return {};
    }
    const std::vector<Elf64_Phdr> segments = ReadSegments(read, imageBase, header);
    const auto firstLoad = std::find_if(segments.begin(), segments.end(),
                                        [](const Elf64_Phdr& segment) { return segment.p_type == PT_LOAD; });
    if (firstLoad == segments.end()) {
        return {};
    }
    // The image's first byte is at file offset 0, so vaddr minus offset of the first load segment
    // is where the unbiased image would start. For example, p_vaddr 0 and offset 0 give bias
    // imageBase, while an image linked at 0x400000 and mapped there gets bias 0.
    const std::uint64_t bias = imageBase - (firstLoad->p_vaddr - firstLoad->p_offset);
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_NOTE || segment.p_memsz > kMaxTableSize) {
            continue;
        }
        std::vector<std::uint8_t> notes(segment.p_memsz);
        if (read(bias + segment.p_vaddr, notes.data(), notes.size()) != notes.size()) {
            continue;
        }
        std::vector<std::uint8_t> buildId = BuildIdInNotes(notes, segment.p_align == 8 ? 8 : 4);
        if (!buildId.empty()) {
            return buildId;
        }
    }
    return {};
}
