// Times a terminal program's start-up to its first full screen: the program
// runs in a pseudo-terminal of 80 x 25, and the time counts from the spawn
// to the arrival of the screen's last byte. The screen's size in bytes is
// learned first from one run that waits until the program falls quiet.
//
//   first_screen [--runs N] PROGRAM [ARGUMENT...]
//
// Prints the byte count of the first screen, then min, median and mean in
// milliseconds over N runs (default 200).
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

struct Run {
    double milliseconds;
    size_t bytes;
};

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
    const double start = nowMs();
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "cannot run %s: %s\n", argv[0], strerror(error));
        exit(1);
    }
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
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--runs") == 0) {
        runs = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || runs < 1) {
        fprintf(stderr, "usage: first_screen [--runs N] PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char** program = argv + first;
    const size_t screen = runOnce(program, 0).bytes;
    if (screen == 0) {
        fprintf(stderr, "%s wrote nothing to the terminal\n", program[0]);
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(program, screen);
        if (run.bytes < screen) {
            fprintf(stderr, "run %d: %zu of %zu bytes\n", i, run.bytes, screen);
            return 1;
        }
        times.push_back(run.milliseconds);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (const double t : times) sum += t;
    printf("%zu bytes  min %.3f ms  median %.3f ms  mean %.3f ms  (%d runs)\n", screen, times.front(),
           times[times.size() / 2], sum / static_cast<double>(times.size()), runs);
    return 0;
}
