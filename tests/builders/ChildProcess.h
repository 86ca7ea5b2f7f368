// Runs a piece of a test in a child process and reports how it ended and the most memory
// it held: the way to show that a reader refuses a file before allocating what it asks
// for, or that a program stops at a memory limit, without risking the test process.
#pragma once

#include <cstdint>
#include <functional>

namespace qltest {

struct ChildOutcome {
    int exitStatus = -1;  // the child's exit status; -1 when it did not exit
    int signal = 0;       // the signal that ended it, if one did
    long peakKilobytes = 0;
};

// Forks; the child sets an address-space limit (when not 0), runs `body` and exits with
// its answer (`body` may also exec). The peak is getrusage(RUSAGE_CHILDREN) taken in a
// process between the two, so that no earlier child of the test counts.
ChildOutcome RunInChild(const std::function<int()>& body, uint64_t addressSpaceLimit = 0);

// Narrows the calling process to the first `count` of the cores it may use, as taskset would
// (for a child made by RunInChild). Returns how many it kept, 0 when the mask could not be set.
int HoldToCores(int count);

}  // namespace qltest
