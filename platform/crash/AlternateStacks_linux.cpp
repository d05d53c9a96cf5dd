/*
 * Lets threads run signal handlers on a stack of their own. GiveThreadAlternateStack gives the
 * calling thread one for the rest of its life. After GiveNewThreadsAlternateStacks, the
 * pthread_create defined here wraps every new thread's routine so that the thread maps a stack
 * before its routine runs and unmaps it when the routine returns. Creation before the flag is set
 * passes straight through to the next pthread_create found by dlsym.
 */
#include "AlternateStacks_linux.h"

#include <atomic>
#include <cstddef>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// SIGSTKSZ is no constant in recent glibc, and the handler's own frame is small.
constexpr std::size_t kStackBytes = 64 * 1024;

std::atomic<bool> g_newThreadsGetStacks{false};

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateFunction realCreate() {
    // RTLD_NEXT skips this file's own pthread_create, so the lookup finds the next definition
    // rather than calling back into this one.
    static const auto function = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    return function;
}

// A guard page below the stack turns an overflow of the handler itself into a plain fault.
class AlternateStack {
public:
    AlternateStack() {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapping = mmap(nullptr, kStackBytes + page, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED) {
            return;
        }
        // The lowest page is made inaccessible; stacks grow downward, so running off the stack's
        // bottom lands on it.
        mprotect(mapping, page, PROT_NONE);
        stack_t stack{};
        // The usable stack starts just above the guard page and is exactly kStackBytes long.
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = kStackBytes;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(mapping, kStackBytes + page);
            return;
        }
        m_mapping = mapping;
        m_bytes = kStackBytes + page;
    }
    ~AlternateStack() {
        if (m_mapping == nullptr) {
            return;
        }
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(m_mapping, m_bytes);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;
    bool mapped() const { return m_mapping != nullptr; }

private:
    void* m_mapping = nullptr;
    std::size_t m_bytes = 0;
};

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* startWithAlternateStack(void* start) {
    // The plan is copied out before the heap block is freed, because the routine may outlive the
    // creating call.
    const ThreadStart plan = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    // The stack lives until the routine returns; its destructor then disables the alternate stack
    // and unmaps it.
    const AlternateStack stack;
    return plan.routine(plan.argument);
}

}  // namespace

bool GiveThreadAlternateStack() {
    // The main thread's stack lives as long as the process.
    static thread_local AlternateStack stack;
    return stack.mapped();
}

void GiveNewThreadsAlternateStacks() {
    // Resolving the real pthread_create here means the lookup is already done before any wrapped
    // creation depends on it.
    realCreate();
    g_newThreadsGetStacks = true;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    const CreateFunction create = realCreate();
    if (!g_newThreadsGetStacks) {
        return create(thread, attributes, routine, argument);
    }
    auto* start = new ThreadStart{routine, argument};
    const int result = create(thread, attributes, startWithAlternateStack, start);
    // When creation fails the new thread never runs, so the start block would otherwise never be
    // freed.
    if (result != 0) {
        delete start;
    }
    return result;
}
