// The threads a develop may spread its passes over the whole decoded plane across (the white
// balance's integration and black level) before its bands start. The develop sets the count for
// the thread it runs on; outside a develop it is 1, and every pass runs as it always did.
#pragma once

#include <stdint.h>

#include <functional>

// Sets the count for the calling thread while it lives, and puts back the one it found.
class qlDevelopWorkersScope {
public:
    explicit qlDevelopWorkersScope(int32_t threads);
    ~qlDevelopWorkersScope();
    qlDevelopWorkersScope(const qlDevelopWorkersScope&) = delete;
    qlDevelopWorkersScope& operator=(const qlDevelopWorkersScope&) = delete;

private:
    int32_t m_previous;
};

// The count set for the calling thread: 1 ... kMostDevelopThreads.
int32_t qlDevelopWorkers();

// How many parts qlSpreadOverWorkers cuts count items into: no more than the workers, and none
// of fewer than least items (at least one part).
int32_t qlWorkerParts(int32_t count, int32_t least);

// Cuts the items 0 ... count - 1 into qlWorkerParts(count, least) runs of consecutive items and
// calls run(part, first, end) for each, the first on the calling thread and the others on
// threads of their own (on the calling thread, one after the other, when a thread cannot be
// had); returns when every run is done. run must not throw.
void qlSpreadOverWorkers(int32_t count, int32_t least, const std::function<void(int32_t, int32_t, int32_t)>& run);

// Calls run(item) once for each of the items 0 ... count - 1 on up to qlDevelopWorkers() threads,
// the calling thread among them, each taking the next item not yet taken as it finishes one: for
// items whose costs differ too much to be cut into even runs beforehand. Returns when every item
// is done. run must not throw.
void qlShareOutOverWorkers(int32_t count, const std::function<void(int32_t)>& run);

// The same in runs: run(part, first, end) for items first ... end - 1, runs of `take` items
// (the last one the rest) taken in turn by the qlWorkerParts(count, least) threads, part the
// taking thread's number below that, so that each may count into what is its own. take > 0.
void qlShareOutOverWorkers(int32_t count, int32_t least, int32_t take,
                           const std::function<void(int32_t, int32_t, int32_t)>& run);
