#include "composition/PhotosAhead.h"

#include <algorithm>

namespace mergeall {

int PhotosAhead(int threads, bool covered, int64_t photoBytes, int64_t panoramaBytes)
{
    if (threads <= 1)
        return 0;
    const int least = covered ? 2 : 1;
    if (photoBytes <= 0 || panoramaBytes < 0)
        return least;
    // The pass holds the panorama and the photo it draws with those prepared ahead of it
    // anyway: a tenth of that more keeps its peak within a tenth of what it was.
    const int64_t held = panoramaBytes + int64_t(least + 1) * photoBytes;
    const int64_t more = held / 10 / photoBytes;
    const int most = std::max(least, std::min(kMostAhead, threads - 1));
    return int(std::min<int64_t>(most, least + more));
}

}  // namespace mergeall
