// qlbenchmeasure: runs one command as a fresh child and reports its wall time and its
// own peak resident set and processor time.
//   qlbenchmeasure REPORT COMMAND [ARG...]
// writes "SECONDS PEAK_KB STATUS CPU_SECONDS" to REPORT (user and system time of the
// command and of any children it waited for) and exits with the command's status.
//
// The benchmark's driver is a Python process; a child it forks inherits the driver's
// resident pages into its peak (Linux carries the high-water mark across exec). Forked
// from this small program instead, the child's peak is the command's own.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: qlbenchmeasure REPORT COMMAND [ARG...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("qlbenchmeasure: fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("qlbenchmeasure: exec");
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("qlbenchmeasure: wait4");
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FILE* report = std::fopen(argv[1], "w");
    if (!report) {
        std::perror("qlbenchmeasure: report");
        return 2;
    }
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::fprintf(report, "%.6f %ld %d %.6f\n", seconds, usage.ru_maxrss, code, cpu);
    std::fclose(report);
    return code;
}
