/*
 * Works on single lines of samples: converts between colour representations, lifts luminance where
 * chroma is strong, swaps by mask, fills in missing mosaic samples and makes luminance directly
 * from mosaic lines. The routines keep no state between calls. Weights are integers, mainly in
 * 1024ths, and results are clamped before being narrowed to 16 bits. The two queue variants only
 * fetch the line windows and the centre line number and pass them to the array versions, where a
 * negative number means a plain copy.
 */
#include "qlP01ColourLines.h"

#include <algorithm>

#include "qlP01MosaicPlanes.h"
#include "qlP01TableBuilders.h"

namespace p01 {

namespace {

// The four samples at the ends of a line copied from the source (a line of fewer than four
// samples has each copied once).
template <class From>
void copyEnds(const From* source, int16_t* destination, uint16_t n)
{
    // n is promoted to int, so n - 2 is -1 for a one-sample line and the range test drops it
    // instead of it wrapping.
    for (int32_t x : {0, 1, n - 2, n - 1})
        if (x >= 0 && x < n)
            destination[x] = int16_t(source[x]);
}

}  // namespace

void VkfPlay_RgbToCrCb(const int16_t* r, const int16_t* g, const int16_t* b, int16_t* cr, int16_t* cb, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        // Each set of weights adds up to 0, so grey gives no chroma. For r 1000 and g and b 500,
        // cr is 256000 / 1024 = 250 and cb is -86000 / 1024, truncated to -83.
        cr[i] = int16_t(std::clamp((512 * r[i] - 429 * g[i] - 83 * b[i]) / 1024, -4095, 4095));
        cb[i] = int16_t(std::clamp((512 * b[i] - 172 * r[i] - 340 * g[i]) / 1024, -4095, 4095));
    }
}

void VkfPlay_YDiffToRgb(const uint16_t* y, const int16_t* ry, const int16_t* by, int16_t* r, int16_t* g, int16_t* b,
                        uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        const int32_t red = int32_t(y[i]) + ry[i];
        const int32_t blue = int32_t(y[i]) + by[i];
        // Solves y = (307 r + 604 g + 113 b) / 1024 for green. With y 500, ry 100 and by -50, red
        // is 600, blue 450 and green 276950 / 604 = 458.
        const int32_t green = (1024 * int32_t(y[i]) - 307 * red - 113 * blue) / 604;
        r[i] = int16_t(std::clamp(red, -32768, 32767));
        g[i] = int16_t(std::clamp(green, -32768, 32767));
        b[i] = int16_t(std::clamp(blue, -32768, 32767));
    }
}

void VkfPlay_YCrCbToRgb(const uint16_t* y, const int16_t* cr, const int16_t* cb, uint16_t* r, uint16_t* g, uint16_t* b,
                        uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        const int32_t l = 1024 * int32_t(y[i]);
        // The limit is 32767 although the lines are unsigned, so the values stay non-negative when
        // read as int16_t.
        r[i] = uint16_t(std::clamp((l + 1436 * cr[i]) / 1024, 0, 32767));
        g[i] = uint16_t(std::clamp((l - 352 * cb[i] - 731 * cr[i]) / 1024, 0, 32767));
        b[i] = uint16_t(std::clamp((l + 1814 * cb[i] - cr[i]) / 1024, 0, 32767));
    }
}

void VkfPlay_AddChromaExcess(uint16_t* y, const int16_t* cr, const int16_t* cb, uint16_t count, int32_t crGain,
                             int32_t cbGain, int32_t threshold)
{
    // The threshold counts in steps of 32 and the gains in 1024ths: threshold 3 gives 96, so a cr
    // of 196 with gain 512 lifts y by 50. Chroma at or below the threshold, negative values
    // included, adds nothing.
    const int32_t t = threshold * 32;
    for (uint16_t i = 0; i < count; ++i) {
        int32_t v = 1024 * int32_t(y[i]);
        if (cr[i] > t)
            v += (cr[i] - t) * crGain;
        if (cb[i] > t)
            v += (cb[i] - t) * cbGain;
        y[i] = uint16_t(std::clamp(v / 1024, 0, 65535));
    }
}

void VkfPlay_SwapByMask(int16_t* a, int16_t* b, const int16_t* mask, uint16_t count, int16_t threshold, int16_t mode)
{
    for (uint16_t i = 0; i < count; ++i)
        if (mode == 1 || mask[i] > threshold)
            std::swap(a[i], b[i]);
}

void VkfPlay_InterpolateDirectional(const uint16_t* a2, const uint16_t* a1, const uint16_t* c, const uint16_t* b1,
                                    const uint16_t* b2, int16_t* dst, int16_t* metric, uint16_t n, int16_t centreLine,
                                    const VkfPlay_DirectionalParams& p)
{
    if (centreLine < 0) {
        std::copy(c, c + n, dst);
        std::fill(metric, metric + n, int16_t(0));
        return;
    }
    // The main loop leaves out two columns at either end, so they are set here; the range test
    // covers lines shorter than four samples.
    for (int32_t x : {0, 1, n - 2, n - 1}) {
        if (x >= 0 && x < n) {
            metric[x] = 0;
            dst[x] = int16_t(c[x]);
        }
    }
    // The gain and shift come from the file's camera table: a gain of 0 would divide by zero and
    // a shift below 3 or past the word would be no shift, so those take the built-in table's.
    VkfPlay_DirectionalParams q = p;
    if (q.gain == 0)
        q.gain = kDefaultDirectionalGain;
    if (q.shift < 3 || q.shift > 33)
        q.shift = kDefaultDirectionalShift;
    // Shift 13 with gain 4 gives 1024 / 4 = 256. The shift limit of 33 keeps the power at 2^30 or
    // less, so the result fits 32 bits; the gain is read as unsigned.
    const int32_t t = int32_t((int64_t(1) << (q.shift - 3)) / uint16_t(q.gain));
    const int parity = centreLine & 1;
    for (int32_t x = 2; x + 2 < n; ++x) {
        // The metric is made for all inner columns, even those only copied, and before
        // VkfPlay_DirectionalSample, which is handed the same metric line.
        VkfPlay_DirectionMetric(a2, a1, c, b1, b2, dst, metric, uint16_t(x));
        if ((x & 1) == parity)
            VkfPlay_DirectionalSample(c, a1, c, b1, b2, dst, metric, uint16_t(x), t, q);
        else
            dst[x] = int16_t(c[x]);
    }
}

void VkfPlay_InterpolateFromQueue(const VkfPlay_LineQueue* q, int16_t* dst, int16_t* metric, uint16_t count,
                                  const VkfPlay_DirectionalParams& p)
{
    // Five entries are used below, so the queue must supply a window of at least five lines.
    const uint16_t* w[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(q, w);
    VkfPlay_InterpolateDirectional(w[0], w[1], w[2], w[3], w[4], dst, metric, count, VkfPlay_CentreLine(q), p);
}

void VkfPlay_MosaicLuma(const uint16_t* const* wa, const uint16_t* const* wb, int16_t* dst, uint16_t n,
                        int16_t centreLine)
{
    // Entry i of A belongs with entry i + 2 of B: a1 and b3 are the same line, a0 with b2 and a2
    // with b4 its neighbours.
    const uint16_t* a0 = wa[0];
    const uint16_t* a1 = wa[1];
    const uint16_t* a2 = wa[2];
    const uint16_t* b2 = wb[2];
    const uint16_t* b3 = wb[3];
    const uint16_t* b4 = wb[4];
    if (centreLine < 0) {
        std::copy(b3, b3 + n, dst);
        return;
    }
    copyEnds(b3, dst, n);
    const bool oddLine = centreLine & 1;
    for (int32_t x = 2; x + 2 < n; ++x) {
        const auto at = [x](const uint16_t* line, int32_t dx) { return int32_t(line[x + dx]); };
        // From here values are in quarter units. The B minus A differences are summed over two
        // neighbours in h and v, which are therefore doubled later, and over four in d, which is
        // used as it is.
        const int32_t g = 4 * at(a1, 0);
        const int32_t h = at(b3, -1) - at(a1, -1) + at(b3, 1) - at(a1, 1);
        const int32_t v = at(b2, 0) - at(a0, 0) + at(b4, 0) - at(a2, 0);
        const int32_t d = at(b2, -1) - at(a0, -1) + at(b2, 1) - at(a0, 1) + at(b4, -1) - at(a2, -1) + at(b4, 1) -
                          at(a2, 1);
        const bool oddColumn = x & 1;
        int32_t p, q;
        if (oddColumn == oddLine) {
            // The site's own colour is the one P (even lines) or Q (odd lines) stands for.
            const int32_t own = 4 * at(b3, 0);
            p = oddLine ? g + d : own;
            q = oddLine ? own : g + d;
        } else {
            // Here the neighbours left and right hold one colour and those in the adjacent lines
            // the other; the line's parity decides which is P. The 2 rounds the later division by
            // 4.
            const int32_t across = g + 2 * h + 2;
            const int32_t along = g + 2 * v + 2;
            p = oddLine ? along : across;
            q = oddLine ? across : along;
        }
        // The weights total 1024, and the limit 131068 is 4 * 32767, so the shift by 2 yields a
        // value that fits int16_t. With every sample 500, g is 2000, p and q at most 2002, e is
        // 2000 and the result 500.
        const int32_t e = std::clamp((308 * p + 604 * g + 112 * q) / 1024, -131068, 131068);
        dst[x] = int16_t(e >> 2);
    }
}

void VkfPlay_MosaicLumaFromQueues(const VkfPlay_LineQueue* qa, const VkfPlay_LineQueue* qb, int16_t* dst,
                                  uint16_t count)
{
    const uint16_t* a[kMostQueueLines] = {};
    const uint16_t* b[kMostQueueLines] = {};
    VkfPlay_GetWindowAs(qa, a);
    VkfPlay_GetWindowAs(qb, b);
    // The centre line number comes from queue B, whose entry 3 is the line being made; both queues
    // must be advanced so that A's entry 1 is that same line.
    VkfPlay_MosaicLuma(a, b, dst, count, VkfPlay_CentreLine(qb));
}

int32_t VkfPlay_BuildTables(uint16_t** luminanceTone, int16_t** rgbTone, int16_t** chromaLimit, int16_t** detail4,
                            int16_t** detail3, int16_t** detail1, int16_t** detail2, int16_t** levelGain,
                            int16_t** highlight, const VkfPlay_WorkParams& w)
{
    // R words 7 ... 38, kept as pairs: the coring records of the four details.
    const auto* r = reinterpret_cast<const int16_t*>(w.detailPairs) - 7;
    // Nothing is allocated here: the arguments must already point to tables of the entry counts
    // passed below.
    VkfPlay_BuildChromaLimitTable(*chromaLimit, w.chromaLimitRecord, kSignalTableEntries);
    VkfPlay_BuildCurveTables(*luminanceTone, *rgbTone, w.curveA, w.curveB, kSignalTableEntries, 0);
    VkfPlay_BuildHighlightTable(*highlight, w.highlightRecord, kLevelTableEntries);
    // The records are eight words each and lie in the order 2, 4, 3, 1, starting at words 7, 15,
    // 23 and 31.
    VkfPlay_BuildCoringTable(*detail2, r + 7, kSignalTableEntries);
    VkfPlay_BuildCoringTable(*detail1, r + 31, kSignalTableEntries);
    VkfPlay_BuildCoringTable(*detail4, r + 15, kSignalTableEntries);
    VkfPlay_BuildCoringTable(*detail3, r + 23, kSignalTableEntries);
    VkfPlay_BuildLevelGainTable(*levelGain, w.levelGainRecord, kLevelTableEntries);
    return 0;
}

}  // namespace p01
