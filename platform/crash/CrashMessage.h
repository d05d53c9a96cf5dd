#pragma once

#include <sys/types.h>
#include <sys/ucontext.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include <signal.h>

#if !defined(__x86_64__)
#error "The crash hand-over carries x86-64 register state only"
#endif

// What a crashing process hands its crash helper: one fixed-size packet, filled on the
// crashing thread's alternate stack from static storage only.
struct CrashMessage {
    static constexpr std::uint32_t kMagic = 0x56454b43;  // "CKEV"

    std::uint32_t magic = 0;
    pid_t pid = 0;
    pid_t tid = 0;
    int signal = 0;
    int code = 0;  // si_code
    std::uint64_t faultAddress = 0;
    timespec time{};  // CLOCK_REALTIME when the signal arrived
    // The crashing thread's registers as the signal frame holds them (REG_R8 … REG_CR2).
    gregset_t registers{};
    // Its FXSAVE image (512 bytes), the layout the dump's context stores as is.
    std::uint8_t floatState[512]{};
    bool hasFloatState = false;
    // The type of the exception nothing caught, when std::terminate led here; else empty.
    char exceptionType[128]{};
};

// Fills `message` for the calling thread. Async-signal-safe: plain copies, getpid, gettid,
// clock_gettime.
void FillCrashMessage(CrashMessage& message, int signal, const siginfo_t* info, const ucontext_t* context);
