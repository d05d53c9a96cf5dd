/*
 * Copies the signal's details and the thread's x86-64 register state out of siginfo and ucontext
 * into the fixed packet, touching nothing but the message and three system calls.
 */
#include "CrashMessage.h"

#include <sys/syscall.h>
#include <unistd.h>

// async-signal-safe only below: this runs inside the fatal-signal handler.
void FillCrashMessage(CrashMessage& message, int signal, const siginfo_t* info, const ucontext_t* context) {
    message.magic = CrashMessage::kMagic;
    message.pid = getpid();
    message.tid = static_cast<pid_t>(syscall(SYS_gettid));
    message.signal = signal;
    message.code = info != nullptr ? info->si_code : 0;
    message.faultAddress = info != nullptr ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    clock_gettime(CLOCK_REALTIME, &message.time);
    // Without a context, the register and float fields keep whatever the message already held.
    if (context == nullptr) {
        return;
    }
    for (int i = 0; i < NGREG; ++i) {
        message.registers[i] = context->uc_mcontext.gregs[i];
    }
    const auto* fpu = reinterpret_cast<const std::uint8_t*>(context->uc_mcontext.fpregs);
    message.hasFloatState = fpu != nullptr;
    if (fpu != nullptr) {
        for (std::size_t i = 0; i < sizeof message.floatState; ++i) {
            message.floatState[i] = fpu[i];
        }
    }
}
