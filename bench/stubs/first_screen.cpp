// Times a terminal program's start-up to its first full screen: the program
// runs in a pseudo-terminal of 80 x 25, and the time counts from the spawn
// to the arrival of the screen's last byte. The screen's size in bytes is
// learned first from one run that waits until the program falls quiet.
// With --pipe the program's standard output is a pipe instead, and the time
// counts to its end of file: a program that prints its document as text.
//
//   first_screen [--runs N] [--pipe] PROGRAM [ARGUMENT...]
//
// Prints the byte count of the first screen (or of the text), then min,
// median and mean in milliseconds over N runs (default 200).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

constexpr int QUIET_MS = 400;  // a program silent this long has drawn its screen

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Starts the program with `actions` (which it then destroys) and notes the
// time it started; a program that cannot start ends the benchmark.
pid_t spawnProgram(char** argv, posix_spawn_file_actions_t& actions, double& start) {
    start = nowMs();
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "cannot run %s: %s\n", argv[0], strerror(error));
        exit(1);
    }
    return pid;
}

struct Run {
    double milliseconds;
    size_t bytes;
};

// Spawns the program with its standard output on a pipe and reads to the
// end of file.
Run runPiped(char** argv) {
    int ends[2];
    if (pipe(ends) != 0) {
        perror("pipe");
        exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    double start = 0;
    const pid_t pid = spawnProgram(argv, actions, start);
    close(ends[1]);
    size_t bytes = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += static_cast<size_t>(n);
    }
    const double end = nowMs();
    waitpid(pid, nullptr, 0);
    close(ends[0]);
    return Run{end - start, bytes};
}

// Spawns the program on a fresh pseudo-terminal and reads what it writes:
// until `want` bytes came, or with `want` 0 until it is quiet.
Run runOnce(char** argv, size_t want) {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        perror("openpty");
        exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&actions, slave, fd);
    posix_spawn_file_actions_addclose(&actions, master);
    double start = 0;
    const pid_t pid = spawnProgram(argv, actions, start);
    close(slave);
    size_t bytes = 0;
    double last = start;
    char buffer[65536];
    for (;;) {
        if (want != 0 && bytes >= want) break;
        pollfd wait{master, POLLIN, 0};
        const int ready = poll(&wait, 1, want == 0 ? QUIET_MS : 5000);
        if (ready == 0) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += static_cast<size_t>(n);
        last = nowMs();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return Run{last - start, bytes};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 200;
    bool piped = false;
    int first = 1;
    for (;;) {
        if (first + 1 < argc && strcmp(argv[first], "--runs") == 0) {
            runs = atoi(argv[first + 1]);
            first += 2;
        } else if (first < argc && strcmp(argv[first], "--pipe") == 0) {
            piped = true;
            ++first;
        } else {
            break;
        }
    }
    if (first >= argc || runs < 1) {
        fprintf(stderr, "usage: first_screen [--runs N] [--pipe] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char** program = argv + first;
    const size_t screen = piped ? runPiped(program).bytes : runOnce(program, 0).bytes;
    if (screen == 0) {
        fprintf(stderr, "%s wrote nothing to the terminal\n", program[0]);
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run run = piped ? runPiped(program) : runOnce(program, screen);
        if (run.bytes < screen) {
            fprintf(stderr, "run %d: %zu of %zu bytes\n", i, run.bytes, screen);
            return 1;
        }
        times.push_back(run.milliseconds);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (const double t : times) sum += t;
    printf("%zu bytes  min %.3f ms  median %.3f ms  mean %.3f ms  (%d runs)\n", screen,
           times.front(), times[times.size() / 2], sum / static_cast<double>(times.size()), runs);
    return 0;
}
