// Turns decoded block values into the plane's samples in place, on the develop's workers: the
// first value of each block is a difference to the previous block's first, and along a line the
// even and odd samples sum their values from 512 at the line's start. The sums are kept to 16
// bits, of which the samples take 16 (or 14 above their two low bits): the same as wider sums.
#pragma once

#include <stdint.h>

#include <vector>

#include "decode/qlVkfSegmentedValues.h"

// runs: the blocks 0 ... blocks - 1 in order; lowBits: two bits for every sample, four to a
// byte, or null when the values are the samples; out: room for the samples, or null to leave
// them in place of the values. Returns the first sample whose sum lies outside the cameras' 10
// bits, which only damaged data gives, or the count of samples when there is none. Throws
// std::bad_alloc without memory.
uint64_t qlVkfApplySums(const std::vector<qlVkfValueRun>& runs, uint32_t blocks, uint32_t width, const uint8_t* lowBits,
                    uint16_t* out);

// Calls visit(firstSample, samples, count) for the pieces of the runs that hold the samples
// first ... end - 1 (all within the runs), in order.
template <typename Visit>
void qlVkfVisitSamples(const std::vector<qlVkfValueRun>& runs, uint64_t first, uint64_t end, Visit&& visit)
{
    size_t r = 0;
    size_t lo = 0, hi = runs.size();
    while (lo < hi) {  // the last run starting at or before first
        const size_t mid = (lo + hi) / 2;
        if (uint64_t(runs[mid].firstBlock) * 64 <= first) {
            r = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    for (uint64_t at = first; at < end; ++r) {
        const uint64_t runFirst = uint64_t(runs[r].firstBlock) * 64;
        const uint64_t runEnd = runFirst + uint64_t(runs[r].blocks) * 64;
        const uint64_t to = runEnd < end ? runEnd : end;
        if (to > at)
            visit(at, runs[r].values + (at - runFirst), uint32_t(to - at));
        at = to > at ? to : at;
    }
}
