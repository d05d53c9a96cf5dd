/*
 * Runs the minidump target in a child process with a given mode, a --url argument and a
 * one-variable environment, and reads the single CrashMessage the child writes to its standard
 * output. The object keeps the child's standard input open until it is destroyed, then kills and
 * reaps the child. crash() holds meaningful data only when crashed() is true.
 */
#pragma once

#include "platform/crash/CrashMessage.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

// A minidump_target process that crashed as `mode` asks and now waits in its signal handler,
// with its command line and environment each holding a secret.
class CrashedTarget {
public:
    CrashedTarget(const char* mode, const std::string& argumentSecret, const std::string& environmentSecret) {
        int output[2];
        int input[2];
        // Close-on-exec keeps the parent's pipe ends out of the program; the child's ends survive
        // because dup2 clears the flag on the new descriptors.
        if (pipe2(output, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) {
            // On failure m_pid stays -1 and crashed() is false, so the destructor has nothing to
            // undo.
            return;
        }
        const std::string program = VEK_MINIDUMP_TARGET;
        const std::string argument = "--url=" + argumentSecret;
        const std::string environment = "VEK_DUMP_SECRET=" + environmentSecret;
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode),
                              const_cast<char*>(argument.c_str()), nullptr};
        char* const envp[] = {const_cast<char*>(environment.c_str()), nullptr};
        m_pid = fork();
        if (m_pid == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execve(program.c_str(), argv, envp);
            // Reached only if execve fails.
            _exit(127);
        }
        close(input[0]);
        // With its own copy of the write end closed, the parent's read sees end of file once the
        // child exits rather than waiting on itself.
        close(output[1]);
        m_input = input[1];
        pollfd handOver{output[0], POLLIN, 0};
        constexpr int kHandOverTimeoutMs = 20 * 1000;
        // A crash counts only if bytes arrive within 20 seconds, one read returns a whole
        // CrashMessage, and its magic matches.
        m_crashed = poll(&handOver, 1, kHandOverTimeoutMs) == 1 &&
                    read(output[0], &m_crash, sizeof m_crash) == sizeof m_crash &&
                    m_crash.magic == CrashMessage::kMagic;
        close(output[0]);
    }
    ~CrashedTarget() {
        if (m_input >= 0) {
            close(m_input);
        }
        if (m_pid > 0) {
            // SIGKILL ends the child wherever it waits, and waitpid then reaps it.
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CrashedTarget(const CrashedTarget&) = delete;
    CrashedTarget& operator=(const CrashedTarget&) = delete;

    bool crashed() const { return m_crashed; }
    const CrashMessage& crash() const { return m_crash; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    CrashMessage m_crash{};
    bool m_crashed = false;
};
