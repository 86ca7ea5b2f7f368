/*
 * Runs the body two forks down: the process between waits for it, measures it and sends a
 * ChildOutcome as raw bytes through a pipe to the caller, which then reaps that process.
 * HoldToCores changes the process that calls it, so it belongs inside the body.
 */
#include "ChildProcess.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qltest {

ChildOutcome RunInChild(const std::function<int()>& body, uint64_t addressSpaceLimit)
{
    ChildOutcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    pid_t middle = fork();
    if (middle < 0)
        return outcome;
    if (middle == 0) {
        close(pipeEnds[0]);
        ChildOutcome seen;
        pid_t child = fork();
        if (child == 0) {
            if (addressSpaceLimit) {
                struct rlimit limit{addressSpaceLimit, addressSpaceLimit};
                setrlimit(RLIMIT_AS, &limit);
            }
            // _exit skips exit handlers and stdio flushing, so output buffered before the fork is
            // not written twice; the body must flush its own.
            _exit(body());
        }
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child) {
            seen.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            seen.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            struct rusage usage;
            if (getrusage(RUSAGE_CHILDREN, &usage) == 0)
                seen.peakKilobytes = usage.ru_maxrss;
        }
        ssize_t put = write(pipeEnds[1], &seen, sizeof seen);
        _exit(put == ssize_t(sizeof seen) ? 0 : 1);
    }
    // Without this close, the read would never see end of file if the middle process died before
    // writing.
    close(pipeEnds[1]);
    ssize_t got = read(pipeEnds[0], &outcome, sizeof outcome);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(middle, &status, 0);
    if (got != ssize_t(sizeof outcome))
        outcome = ChildOutcome();
    return outcome;
}

int HoldToCores(int count)
{
    cpu_set_t mask, held;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return 0;
    CPU_ZERO(&held);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu)
        if (CPU_ISSET(cpu, &mask)) {
            CPU_SET(cpu, &held);
            ++kept;
        }
    return sched_setaffinity(0, sizeof held, &held) == 0 ? kept : 0;
}

}  // namespace qltest
