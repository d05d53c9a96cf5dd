/*
 * Declares the constants and packed record layouts used to write a minidump for an AMD64 Linux
 * process. A Header points to an array of Directory entries, each naming a stream type and
 * locating its bytes with a LocationDescriptor. Thread, Module, Exception and memory records refer
 * to other parts of the file through further descriptors and RVAs. Writers fill these structs and
 * append their bytes unchanged, so a struct's layout is the file's layout.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The on-disk records of a minidump as debuggers read them: little-endian, 4-byte packed, file
// offsets as 32-bit RVAs. The asserts pin every size and the offsets readers depend on.
namespace minidump {

constexpr std::uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr std::uint32_t kVersion = 0xa793;
constexpr std::uint64_t kNormalDump = 0;

// Stream numbers from 0x47670004 up hold Linux-specific data such as the process status, maps and
// auxiliary vector.
enum StreamType : std::uint32_t {
    kThreadListStream = 3,
    kModuleListStream = 4,
    kMemoryListStream = 5,
    kExceptionStream = 6,
    kSystemInfoStream = 7,
    kCommentStreamA = 10,
    kMiscInfoStream = 15,
    kLinuxProcStatusStream = 0x47670004,
    kLinuxLsbReleaseStream = 0x47670005,
    kLinuxCmdLineStream = 0x47670006,
    kLinuxEnvironStream = 0x47670007,
    kLinuxAuxvStream = 0x47670008,
    kLinuxMapsStream = 0x47670009,
};

constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kContextAmd64Full = 0x0010000F;  // CONTROL | INTEGER | SEGMENTS | FLOATING_POINT
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kBuildIdCvSignature = 0x4270454c;  // 'BpEL'
// Bits for MiscInfo::flags1 that say which of its fields hold real values.
constexpr std::uint32_t kMiscInfoProcessId = 1;
constexpr std::uint32_t kMiscInfoProcessTimes = 2;

#pragma pack(push, 4)

// The start of the file; streamDirectoryRva locates numberOfStreams Directory entries.
struct Header {
    std::uint32_t signature;
    std::uint32_t version;
    std::uint32_t numberOfStreams;
    std::uint32_t streamDirectoryRva;
    std::uint32_t checkSum;
    std::uint32_t timeDateStamp;
    std::uint64_t flags;
};

// The size and file offset of a blob stored elsewhere in the dump.
struct LocationDescriptor {
    std::uint32_t dataSize;
    std::uint32_t rva;
};

struct Directory {
    std::uint32_t streamType;
    LocationDescriptor location;
};

// A range of the crashed process's memory: its start address there, and where the copy lies in the
// file.
struct MemoryDescriptor {
    std::uint64_t startOfMemoryRange;
    LocationDescriptor memory;
};

// One thread: stack locates the copied stack and its address, and threadContext locates a
// ContextAmd64 record.
struct Thread {
    std::uint32_t threadId;
    std::uint32_t suspendCount;
    std::uint32_t priorityClass;
    std::uint32_t priority;
    std::uint64_t teb;
    MemoryDescriptor stack;
    LocationDescriptor threadContext;
};

struct FixedFileInfo {
    std::uint32_t signature;
    std::uint32_t fields[12];
};

// moduleNameRva points to a string in the file; cvRecord and miscRecord locate optional records, a
// zero size meaning none.
struct Module {
    std::uint64_t baseOfImage;
    std::uint32_t sizeOfImage;
    std::uint32_t checkSum;
    std::uint32_t timeDateStamp;
    std::uint32_t moduleNameRva;
    FixedFileInfo versionInfo;
    LocationDescriptor cvRecord;
    LocationDescriptor miscRecord;
    std::uint64_t reserved0;
    std::uint64_t reserved1;
};

// exceptionInformation has fixed room for 15 values; numberParameters says how many are used.
// unusedAlignment keeps that array 8-byte aligned.
struct Exception {
    std::uint32_t exceptionCode;
    std::uint32_t exceptionFlags;
    std::uint64_t exceptionRecord;
    std::uint64_t exceptionAddress;
    std::uint32_t numberParameters;
    std::uint32_t unusedAlignment;
    std::uint64_t exceptionInformation[15];
};

// The alignment field holds exceptionRecord at offset 8, as the asserts require.
struct ExceptionStream {
    std::uint32_t threadId;
    std::uint32_t alignment;
    Exception exceptionRecord;
    LocationDescriptor threadContext;
};

// vendorId holds the CPUID vendor words in the order ebx, edx, ecx. csdVersionRva is the only RVA
// in the record.
struct SystemInfo {
    std::uint16_t processorArchitecture;
    std::uint16_t processorLevel;
    std::uint16_t processorRevision;
    std::uint8_t numberOfProcessors;
    std::uint8_t productType;
    std::uint32_t majorVersion;
    std::uint32_t minorVersion;
    std::uint32_t buildNumber;
    std::uint32_t platformId;
    std::uint32_t csdVersionRva;
    std::uint16_t suiteMask;
    std::uint16_t reserved2;
    std::uint32_t vendorId[3];
    std::uint32_t versionInformation;
    std::uint32_t featureInformation;
    std::uint32_t amdExtendedCpuFeatures;
};

// sizeOfInfo states this record's size, 24 bytes, to readers.
struct MiscInfo {
    std::uint32_t sizeOfInfo;
    std::uint32_t flags1;
    std::uint32_t processId;
    std::uint32_t processCreateTime;
    std::uint32_t processUserTime;
    std::uint32_t processKernelTime;
};

// fltSave takes the raw 512-byte FXSAVE image, and mxCsr repeats the MXCSR held inside it.
struct ContextAmd64 {
    std::uint64_t pHome[6];
    std::uint32_t contextFlags;
    std::uint32_t mxCsr;
    std::uint16_t segCs;
    std::uint16_t segDs;
    std::uint16_t segEs;
    std::uint16_t segFs;
    std::uint16_t segGs;
    std::uint16_t segSs;
    std::uint32_t eFlags;
    std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t rip;
    std::uint8_t fltSave[512];
    std::uint8_t vectorRegister[26][16];
    std::uint64_t vectorControl;
    std::uint64_t debugControl;
    std::uint64_t lastBranchToRip;
    std::uint64_t lastBranchFromRip;
    std::uint64_t lastExceptionToRip;
    std::uint64_t lastExceptionFromRip;
};

#pragma pack(pop)

// A changed field type or order fails the build here rather than producing a dump readers
// misparse.
static_assert(sizeof(Header) == 32 && offsetof(Header, flags) == 24);
static_assert(sizeof(LocationDescriptor) == 8 && sizeof(Directory) == 12);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(Thread) == 48 && offsetof(Thread, teb) == 16 && offsetof(Thread, stack) == 24 &&
              offsetof(Thread, threadContext) == 40);
static_assert(sizeof(FixedFileInfo) == 52);
static_assert(sizeof(Module) == 108 && offsetof(Module, versionInfo) == 24 &&
              offsetof(Module, cvRecord) == 76 && offsetof(Module, miscRecord) == 84 &&
              offsetof(Module, reserved0) == 92);
static_assert(sizeof(ExceptionStream) == 168 && offsetof(ExceptionStream, exceptionRecord) == 8 &&
              offsetof(ExceptionStream, threadContext) == 160);
static_assert(offsetof(Exception, exceptionAddress) == 16 && offsetof(Exception, numberParameters) == 24);
static_assert(sizeof(SystemInfo) == 56 && offsetof(SystemInfo, platformId) == 20 &&
              offsetof(SystemInfo, csdVersionRva) == 24 && offsetof(SystemInfo, vendorId) == 32);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(ContextAmd64) == 0x4D0 && offsetof(ContextAmd64, contextFlags) == 0x30 &&
              offsetof(ContextAmd64, segCs) == 0x38 && offsetof(ContextAmd64, eFlags) == 0x44 &&
              offsetof(ContextAmd64, dr0) == 0x48 && offsetof(ContextAmd64, rax) == 0x78 &&
              offsetof(ContextAmd64, rsp) == 0x98 && offsetof(ContextAmd64, r8) == 0xB8 &&
              offsetof(ContextAmd64, rip) == 0xF8 && offsetof(ContextAmd64, fltSave) == 0x100 &&
              offsetof(ContextAmd64, vectorRegister) == 0x300 &&
              offsetof(ContextAmd64, vectorControl) == 0x4A0);

}  // namespace minidump
