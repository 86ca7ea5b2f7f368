/*
 * Allocates plane memory and fills it in parallel, each worker copying or clearing its own range
 * of parts.
 */
#include "qlP01PlaneStream.h"

#include <algorithm>
#include <cstring>

#include "develop/qlDevelopWorkers.h"
#include "streams/qlStreams.h"

namespace p01 {

void VkfPlay_FillPlane(uint8_t* to, const uint8_t* from, uint32_t copied, uint32_t bytes)
{
    copied = std::min(copied, bytes);
    // Parts of 64 KiB, at least 16 of them to a worker, so that a small plane stays on one thread.
    constexpr size_t kPart = size_t(1) << 16;
    // The sum is made in 64 bits, since rounding up a size near 4 GiB would wrap in 32.
    const int32_t parts = int32_t((uint64_t(bytes) + kPart - 1) / kPart);
    qlSpreadOverWorkers(parts, 16, [&](int32_t, int32_t first, int32_t end) {
        const size_t begin = size_t(first) * kPart;
        const size_t stop = std::min<size_t>(size_t(end) * kPart, bytes);
        // Divides the range into a copied and a cleared piece: with copied = 100000, the part from
        // 65536 to 131071 copies 34464 bytes and clears 31072. With copied = 0, from is never read
        // and may be null.
        const size_t split = std::clamp<size_t>(copied, begin, stop);
        if (split > begin)
            std::memcpy(to + begin, from + begin, split - begin);
        if (stop > split)
            std::memset(to + split, 0, stop - split);
    });
}

qllStream* VkfPlay_NewPlaneStream(uint32_t capacity, const char* name, bool cleared)
{
    qllStream* plane = qlCreateGrowMemStreamUncleared(capacity, QLL_PROGRESS_NONE, nullptr, name);
    if (auto* bytes = static_cast<uint8_t*>(qlGetMemStreamBuffer(plane)); bytes && cleared)
        VkfPlay_FillPlane(bytes, nullptr, 0, capacity);
    return plane;
}

}  // namespace p01
