#include "decode/qlVkfPlaneSums.h"

#include <algorithm>
#include <atomic>

#include "decode/qlVkfLineSums.h"
#include "develop/qlDevelopWorkers.h"

namespace {

// Fewer lines than this are not worth a thread of their own.
constexpr int32_t kLeastLines = 16;

}  // namespace

uint64_t qlVkfApplySums(const std::vector<qlVkfValueRun>& runs, uint32_t blocks, uint32_t width, const uint8_t* lowBits,
                        uint16_t* out)
{
    const uint64_t samples = uint64_t(blocks) * 64;
    if (samples == 0 || width == 0)
        return samples;
    const int32_t lines = int32_t((samples + width - 1) / width);
    // A part's samples are its lines; its blocks are those that start among them.
    auto span = [&](int32_t firstLine, int32_t endLine, uint64_t* first, uint64_t* end) {
        *first = uint64_t(firstLine) * width;
        *end = std::min<uint64_t>(uint64_t(endLine) * width, samples);
    };

    // The first values sum over the blocks, read from their copies in block order.
    std::vector<uint16_t> firsts(blocks);
    uint16_t carry = 0;
    for (const qlVkfValueRun& run : runs) {
        for (uint32_t b = 0; b < run.blocks; ++b) {
            carry = uint16_t(carry + run.firsts[b]);
            firsts[run.firstBlock + b] = carry;
        }
    }

    std::atomic<uint64_t> firstBad{samples};
    qlSpreadOverWorkers(lines, kLeastLines, [&](int32_t, int32_t firstLine, int32_t endLine) {
        uint64_t first = 0, end = 0;
        span(firstLine, endLine, &first, &end);
        qlVkfLineSums sums(width, 0);
        qlVkfVisitSamples(runs, first, end, [&](uint64_t at, uint16_t* v, uint32_t count) {
            const uint8_t* low = lowBits ? lowBits + at / 4 : nullptr;
            uint16_t* o = out ? out + at : v;
            for (uint32_t g = 0; g < count; g += 4) {
                const uint16_t first = (at + g) % 64 == 0 ? firsts[(at + g) / 64] : v[g];
                if (!sums.Group(first, v[g + 1], v[g + 2], v[g + 3], low ? low++ : nullptr, o + g)) {
                    uint64_t seen = firstBad.load();
                    while (at + g < seen && !firstBad.compare_exchange_weak(seen, at + g)) {
                    }
                }
            }
        });
    });
    return firstBad.load();
}
