// How many photos the full-size pass prepares ahead of the one it draws: enough that the
// draws seldom wait, within a bound on the memory they hold.
#pragma once

#include <cstdint>

namespace mergeall {

// Photos prepared ahead on `threads` threads, each holding up to `photoBytes`, for a
// panorama of `panoramaBytes`: none on one thread; else one, or two where the draws leave
// out what the next photo overwrites (`covered`), and as many more as fit in a tenth of
// what the pass holds with those, up to one per other thread and at most kMostAhead.
int PhotosAhead(int threads, bool covered, int64_t photoBytes, int64_t panoramaBytes);

// Beyond this many the draws, not the preparations, set the pace.
constexpr int kMostAhead = 4;

}  // namespace mergeall
