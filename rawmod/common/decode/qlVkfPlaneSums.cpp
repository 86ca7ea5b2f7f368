#include "decode/qlVkfPlaneSums.h"

#include <algorithm>

#include "develop/qlDevelopWorkers.h"

namespace {

constexpr uint16_t kPredictorStart = 512;
// Fewer lines than this are not worth a thread of their own.
constexpr int32_t kLeastLines = 16;

}  // namespace

void qlVkfApplySums(const std::vector<qlVkfValueRun>& runs, uint32_t blocks, uint32_t width, const uint8_t* lowBits,
                    uint16_t* out)
{
    const uint64_t samples = uint64_t(blocks) * 64;
    if (samples == 0 || width == 0)
        return;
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

    qlSpreadOverWorkers(lines, kLeastLines, [&](int32_t, int32_t firstLine, int32_t endLine) {
        uint64_t first = 0, end = 0;
        span(firstLine, endLine, &first, &end);
        uint16_t even = kPredictorStart;
        uint16_t odd = kPredictorStart;
        qlVkfVisitSamples(runs, first, end, [&](uint64_t at, uint16_t* v, uint32_t count) {
            uint32_t column = uint32_t(at % width);
            const uint8_t* low = lowBits ? lowBits + at / 4 : nullptr;
            uint16_t* o = out ? out + at : v;
            for (uint32_t g = 0; g < count; g += 4) {
                const uint16_t first = (at + g) % 64 == 0 ? firsts[(at + g) / 64] : v[g];
                const uint16_t s0 = uint16_t(even + first);
                const uint16_t s1 = uint16_t(odd + v[g + 1]);
                const uint16_t s2 = uint16_t(s0 + v[g + 2]);
                const uint16_t s3 = uint16_t(s1 + v[g + 3]);
                if (low) {
                    const uint8_t l = *low++;
                    o[g] = uint16_t((s0 << 2) | (l & 3));
                    o[g + 1] = uint16_t((s1 << 2) | ((l >> 2) & 3));
                    o[g + 2] = uint16_t((s2 << 2) | ((l >> 4) & 3));
                    o[g + 3] = uint16_t((s3 << 2) | (l >> 6));
                } else {
                    o[g] = s0;
                    o[g + 1] = s1;
                    o[g + 2] = s2;
                    o[g + 3] = s3;
                }
                column += 4;
                if (column < width) {
                    even = s2;
                    odd = s3;
                } else {
                    column -= width;
                    even = odd = kPredictorStart;
                }
            }
        });
    });
}
