/* Paired whole-process runs: the commands run in turn, RUNS times, each with
 * its standard streams on /dev/null; prints for each command the median wall
 * time and the median peak memory (resident set), and the median of the
 * per-turn time ratio of the first command to each of the others, with the
 * load average before and after. Commands that run next to each other share
 * the machine's moment, so a burst of load from elsewhere weighs on both
 * sides of a ratio.
 *
 *   paired_runs [--runs N] [--warmup N] [--label TEXT] -- CMD1 -- CMD2 [-- CMD3 ...]
 *
 * Each CMD is a program (looked up in PATH) and its words, no shell. With
 * --label the result is one markdown table row: the label, time and memory
 * of each command, then the ratios.
 *
 * A small C program rather than a script: a child's peak memory counts the
 * memory of the process that started it up to the moment it runs the
 * command, which for a script's interpreter would be many MiB. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_common.h"

enum { kMaxCommands = 8 };

/* One run: wall seconds, peak resident KiB. */
static void run_once(char** argv, double* seconds, double* kib) {
    const double start = now();
    pid_t pid = vfork();
    if (pid == 0) {
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    if (pid < 0) die("vfork");
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) die("wait4");
    *seconds = now() - start;
    *kib = (double)usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: exit status %d\n", argv[0], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        exit(1);
    }
}

int main(int argc, char** argv) {
    int runs = 100, warmup = 5;
    const char* label = NULL;
    int i = 1;
    for (; i + 1 < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (strcmp(argv[i], "--runs") == 0) runs = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--warmup") == 0) warmup = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--label") == 0) label = argv[i + 1];
        else break;
    }
    char** commands[kMaxCommands];
    int count = 0;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL; /* ends the command before it */
            if (count == kMaxCommands || i + 1 == argc) break;
            commands[count++] = &argv[i + 1];
        }
    }
    if (count < 2 || runs < 1) {
        fprintf(stderr, "usage: %s [--runs N] [--warmup N] [--label TEXT] -- CMD1 -- CMD2 [-- CMD3 ...]\n", argv[0]);
        return 2;
    }

    double seconds, kib;
    for (int w = 0; w < warmup; ++w)
        for (int c = 0; c < count; ++c) run_once(commands[c], &seconds, &kib);
    double load_before, load_after;
    getloadavg(&load_before, 1);
    double* times = malloc(sizeof(double) * (size_t)(runs * count));
    double* peaks = malloc(sizeof(double) * (size_t)(runs * count));
    double* ratios = malloc(sizeof(double) * (size_t)runs);
    if (!times || !peaks || !ratios) return 1;
    for (int r = 0; r < runs; ++r)
        for (int c = 0; c < count; ++c) run_once(commands[c], &times[c * runs + r], &peaks[c * runs + r]);
    getloadavg(&load_after, 1);

    double ratio[kMaxCommands];
    for (int c = 1; c < count; ++c) {
        for (int r = 0; r < runs; ++r) ratios[r] = times[r] / times[c * runs + r];
        ratio[c] = median(ratios, runs);
    }
    if (label) printf("| %s |", label);
    else printf("%d turns, load average %.2f -> %.2f\n", runs, load_before, load_after);
    for (int c = 0; c < count; ++c) {
        const double t = median(&times[c * runs], runs) * 1e3;
        const double m = median(&peaks[c * runs], runs) / 1024;
        if (label) {
            printf(" %.2f ms, %.1f MiB |", t, m);
        } else {
            printf("  %8.2f ms %6.1f MiB ", t, m);
            for (char** w = commands[c]; *w; ++w) printf(" %s", *w);
            if (c > 0) printf("   (first / this: %.2f)", ratio[c]);
            printf("\n");
        }
    }
    if (label) {
        for (int c = 1; c < count; ++c) printf(" %.2f |", ratio[c]);
        printf(" %.2f -> %.2f |\n", load_before, load_after);
    }
    return 0;
}
