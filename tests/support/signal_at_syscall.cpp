/*
 * Drives a forked child through ptrace from one system call stop to the next. The child asks to be
 * traced and stops itself, the parent sets its options, and a loop then restarts it, waits, and
 * sorts each stop into end of program, system call, exec event or signal. The signal under test is
 * sent at the first matching entry and reaches the program when the loop hands it on at a later
 * restart.
 */
#include "support/signal_at_syscall.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace selfdoc::testing {
namespace {

std::string readDescriptor(int fd) {
    std::string text;
    char buffer[4096];
    // The offset is shared with the child, whose writes left it at the end of the file.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

}  // namespace

SignalledRun runSignalledAtSyscall(const std::vector<std::string>& arguments, long syscallNumber,
                                   int signal) {
    SignalledRun run;
    // Standard error goes to a file, so that the program never waits for
    // a reader while it is stopped.
    FILE* errors = tmpfile();
    if (errors == nullptr) {
        run.problem = std::string("no temporary file: ") + strerror(errno);
        return run;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        run.problem = std::string("cannot fork: ") + strerror(errno);
        fclose(errors);
        return run;
    }
    if (pid == 0) {
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(fileno(errors), 2);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        raise(SIGSTOP);  // the tracer sets its options before the program starts
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        run.problem = "the program could not be traced (ptrace refused?)";
        if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
            run.problem = "ptrace is not allowed here";
        fclose(errors);
        return run;
    }
    // TRACESYSGOOD marks system call stops with 0x80, TRACEEXEC turns the trap after exec into an
    // event of its own, and EXITKILL ends the child should the test die.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    int inject = 0;  // a signal to hand on at the next restart
    for (;;) {
        // The first restart passes 0, which drops the child's own SIGSTOP.
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long{inject})) != 0) {
            run.problem = std::string("ptrace: ") + strerror(errno);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        inject = 0;
        if (waitpid(pid, &status, 0) != pid) {
            run.problem = std::string("waitpid: ") + strerror(errno);
            break;
        }
        if (WIFEXITED(status)) {
            run.exitStatus = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status)) {
            run.endSignal = WTERMSIG(status);
            break;
        }
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            // A system call's entry or exit.
            __ptrace_syscall_info info{};
            // Entry and exit stops look alike in `status`, so the kernel is asked which one this
            // is.
            if (!run.sent &&
                ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) >
                    0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY &&
                static_cast<long>(info.entry.nr) == syscallNumber) {
                kill(pid, signal);
                run.sent = true;
            }
            continue;
        }
        // Events carry their number above bit 15; handing this SIGTRAP on would kill the program.
        if (stop == SIGTRAP && (status >> 16) != 0) continue;  // the exec event
        // ptrace holds the signal back until a restart names it, so without this the program would
        // never receive it.
        inject = stop;                                         // a signal on its way to the program
    }
    run.err = readDescriptor(fileno(errors));
    fclose(errors);
    return run;
}

}  // namespace selfdoc::testing
