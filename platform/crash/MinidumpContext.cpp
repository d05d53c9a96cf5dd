/*
 * Builds the minidump's AMD64 register record for a thread, either from the crashing thread's
 * signal frame in the crash message or from what ptrace read of a thread. Both paths mark the
 * context full and fill the general, segment and flag registers and the FXSAVE area. The debug
 * registers, vector registers and branch fields are never set, so they stay zero from the
 * value-initialised record.
 */
#include "platform/crash/MinidumpContext.h"

#include <cstring>

namespace {

// Where FXSAVE keeps MXCSR.
constexpr std::size_t kMxCsrOffset = 24;

// Copies the 512-byte FXSAVE image into fltSave whole and also lifts MXCSR out of it, because the
// context keeps its own copy of MXCSR beside the image.
void SetFloatState(minidump::ContextAmd64& context, const std::uint8_t (&fxsave)[512]) {
    std::memcpy(context.fltSave, fxsave, sizeof context.fltSave);
    std::memcpy(&context.mxCsr, fxsave + kMxCsrOffset, sizeof context.mxCsr);
}

}  // namespace

// Takes the general registers, rip and flags from the signal frame's register array, and the
// FXSAVE image when the message carries one; ptrace supplies only ss, ds and es.
minidump::ContextAmd64 ContextAtSignal(const CrashMessage& crash, const ThreadSnapshot& thread) {
    // Reads one slot of the frame's register array, indexed by the REG_* constants, widened to 64
    // bits.
    const auto reg = [&](int index) { return static_cast<std::uint64_t>(crash.registers[index]); };
    minidump::ContextAmd64 context{};
    context.contextFlags = minidump::kContextAmd64Full;
    // The frame packs three selectors in one word: cs in bits 0-15, gs in 16-31 and fs in 32-47,
    // so each shift and 16-bit cast picks one.
    const std::uint64_t csGsFs = reg(REG_CSGSFS);
    context.segCs = static_cast<std::uint16_t>(csGsFs);
    context.segGs = static_cast<std::uint16_t>(csGsFs >> 16);
    context.segFs = static_cast<std::uint16_t>(csGsFs >> 32);
    // When ptrace could not hold the thread, ss, ds and es stay 0.
    if (thread.held) {
        context.segSs = static_cast<std::uint16_t>(thread.registers.ss);
        context.segDs = static_cast<std::uint16_t>(thread.registers.ds);
        context.segEs = static_cast<std::uint16_t>(thread.registers.es);
    }
    context.eFlags = static_cast<std::uint32_t>(reg(REG_EFL));
    context.rax = reg(REG_RAX);
    context.rcx = reg(REG_RCX);
    context.rdx = reg(REG_RDX);
    context.rbx = reg(REG_RBX);
    context.rsp = reg(REG_RSP);
    context.rbp = reg(REG_RBP);
    context.rsi = reg(REG_RSI);
    context.rdi = reg(REG_RDI);
    context.r8 = reg(REG_R8);
    context.r9 = reg(REG_R9);
    context.r10 = reg(REG_R10);
    context.r11 = reg(REG_R11);
    context.r12 = reg(REG_R12);
    context.r13 = reg(REG_R13);
    context.r14 = reg(REG_R14);
    context.r15 = reg(REG_R15);
    context.rip = reg(REG_RIP);
    // Without float state, fltSave and mxCsr stay zero.
    if (crash.hasFloatState) {
        SetFloatState(context, crash.floatState);
    }
    return context;
}

// Copies each ptrace register into the matching context field, narrowing selectors to 16 bits and
// flags to 32, and always fills the float area from the ptrace FP registers.
minidump::ContextAmd64 ContextFromPtrace(const ThreadSnapshot& thread) {
    const user_regs_struct& registers = thread.registers;
    minidump::ContextAmd64 context{};
    context.contextFlags = minidump::kContextAmd64Full;
    context.segCs = static_cast<std::uint16_t>(registers.cs);
    context.segDs = static_cast<std::uint16_t>(registers.ds);
    context.segEs = static_cast<std::uint16_t>(registers.es);
    context.segFs = static_cast<std::uint16_t>(registers.fs);
    context.segGs = static_cast<std::uint16_t>(registers.gs);
    context.segSs = static_cast<std::uint16_t>(registers.ss);
    context.eFlags = static_cast<std::uint32_t>(registers.eflags);
    context.rax = registers.rax;
    context.rcx = registers.rcx;
    context.rdx = registers.rdx;
    context.rbx = registers.rbx;
    context.rsp = registers.rsp;
    context.rbp = registers.rbp;
    context.rsi = registers.rsi;
    context.rdi = registers.rdi;
    context.r8 = registers.r8;
    context.r9 = registers.r9;
    context.r10 = registers.r10;
    context.r11 = registers.r11;
    context.r12 = registers.r12;
    context.r13 = registers.r13;
    context.r14 = registers.r14;
    context.r15 = registers.r15;
    context.rip = registers.rip;
    // SetFloatState takes a 512-byte array, so the ptrace FP block is copied into one; the
    // static_assert stops the build if the two sizes ever differ.
    std::uint8_t fxsave[512];
    static_assert(sizeof thread.floatRegisters == sizeof fxsave);
    std::memcpy(fxsave, &thread.floatRegisters, sizeof fxsave);
    SetFloatState(context, fxsave);
    return context;
}
