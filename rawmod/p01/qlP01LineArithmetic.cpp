/*
 * Applies per-sample arithmetic to lines of 16-bit samples, mostly in place and with no state kept
 * between calls. Intermediate values are widened to 32 bits, and the result is then either clamped
 * or cut to its low 16 bits, depending on the operation. Table look-ups bound the index before
 * reading, so a table must cover the whole bounded range. Gains that end in a division by 2^10
 * treat 1024 as one.
 */
#include "qlP01LineArithmetic.h"

#include <algorithm>
#include <cstring>

#include "qlP01ColourMatrixWide.h"
#include "qlP01FixedPoint.h"

namespace p01 {

namespace {

int32_t magnitude(int32_t v)
{
    return v < 0 ? -v : v;
}

// Zero counts as positive, so a sample of 0 takes m unchanged.
int32_t withSign(int32_t v, int32_t m)
{
    return v < 0 ? -m : m;
}

}  // namespace

// A gain of 512 is unity before the offset: a sample of 1000 becomes 1000 + 256 = 1256. Only the
// parity of row matters, and a result above 65535 wraps.
void VkfPlay_ApplyWbGains(uint16_t* line, uint16_t length, uint32_t row, const int32_t gains[4], int32_t* status)
{
    *status = 0;
    for (uint16_t i = 0; i < length; ++i)
        line[i] = uint16_t(((uint32_t(line[i]) * uint32_t(gains[VkfPlay_ChannelAt(row, i)])) >> 9) + 256);
}

void VkfPlay_AddClamp(int16_t* d, const int16_t* s, uint16_t length, int16_t high, int16_t low)
{
    // The sum is formed in 32 bits, so 30000 + 10000 reaches the clamp as 40000 instead of
    // wrapping negative.
    for (uint16_t i = 0; i < length; ++i)
        d[i] = int16_t(std::max<int32_t>(low, std::min<int32_t>(high, int32_t(d[i]) + s[i])));
}

void VkfPlay_Clamp(int16_t* line, uint16_t length, int16_t high, int16_t low)
{
    for (uint16_t i = 0; i < length; ++i) {
        if (line[i] < low)
            line[i] = low;
        else if (line[i] > high)
            line[i] = high;
    }
}

void VkfPlay_SubtractClamp(int16_t* line, uint16_t length, int16_t high, int16_t low, int16_t offset)
{
    for (uint16_t i = 0; i < length; ++i) {
        // Because the difference wraps first, -32768 with offset 1 becomes 32767 and ends at high,
        // not at low.
        const auto t = int16_t(line[i] - offset);
        line[i] = t < low ? low : t > high ? high : t;
    }
}

void VkfPlay_LevelGain(int16_t* signal, const uint16_t* level, uint16_t length, const int16_t* table,
                       uint16_t tableLength, uint8_t outputKind, int32_t negativeScale, int32_t enable)
{
    // An empty table has to leave here: tableLength - 1 would otherwise become 65535 as the index
    // limit.
    if (outputKind == kOutputKindPlain || enable == 0 || tableLength == 0) {
        std::fill(signal, signal + length, int16_t(0));
        return;
    }
    for (uint16_t i = 0; i < length; ++i) {
        const uint16_t k = std::min<uint16_t>(level[i], uint16_t(tableLength - 1));
        int32_t t = VkfPlay_TowardZero(int32_t(signal[i]) * table[k], 10);
        // Only negative results get the second scale: with negativeScale 512, -100 becomes -50
        // while +100 stays 100.
        if (t < 0)
            t = VkfPlay_TowardZero(t * negativeScale, 10);
        signal[i] = VkfPlay_Clamp16(t);
    }
}

void VkfPlay_OddLookup(int16_t* signal, uint16_t length, const int16_t* table)
{
    for (uint16_t i = 0; i < length; ++i) {
        // The magnitude is taken in 32 bits, so -32768 gives 32768 and is capped like any other
        // large value.
        const int32_t m = std::min<int32_t>(magnitude(signal[i]), kSignalTableEntries - 1);
        signal[i] = int16_t(withSign(signal[i], table[m]));
    }
}

void VkfPlay_LookupUnsigned(uint16_t* line, uint16_t length, const uint16_t* table, uint16_t highest)
{
    for (uint16_t i = 0; i < length; ++i)
        line[i] = table[std::min(line[i], highest)];
}

// Entry offset stands for sample 0, so the table needs offset + highest + 1 entries. With offset
// 100, a sample of -30 reads entry 70 and one of -500 reads entry 0.
void VkfPlay_LookupSigned(int16_t* line, uint16_t length, const int16_t* table, int16_t highest, int16_t offset)
{
    for (uint16_t i = 0; i < length; ++i)
        line[i] = table[offset + std::clamp<int32_t>(line[i], -offset, highest)];
}

void VkfPlay_ChromaLimit(int16_t* first, int16_t* second, uint16_t length, const int16_t* table)
{
    for (uint16_t i = 0; i < length; ++i) {
        const int32_t a = first[i], b = second[i];
        // One shared gain keeps the ratio of the two samples: -300 and 400 look up entry 400, and
        // a gain of 512 there gives -150 and 200.
        const int32_t m = std::min<int32_t>(std::max(magnitude(a), magnitude(b)), kSignalTableEntries - 1);
        const int32_t g = table[m];
        first[i] = VkfPlay_Clamp16(withSign(a, (magnitude(a) * g) >> 10));
        second[i] = VkfPlay_Clamp16(withSign(b, (magnitude(b) * g) >> 10));
    }
}

// The second line's gain comes before the first's in the parameters, the reverse of the sample
// lines.
void VkfPlay_ChromaScale(int16_t* first, int16_t* second, int32_t length, int32_t secondGain, int32_t firstGain)
{
    for (int32_t i = 0; i < length; ++i) {
        first[i] = VkfPlay_Clamp16(VkfPlay_TowardZero(first[i] * firstGain, 10));
        second[i] = VkfPlay_Clamp16(VkfPlay_TowardZero(second[i] * secondGain, 10));
    }
}

void VkfPlay_ChromaCrossMix(int16_t* a, int16_t* b, uint16_t length, const VkfPlay_CrossMix& mix)
{
    // The factor 8 puts the coefficients in units of 1/128: with k[3] = 16, a B of 80 adds 10 to
    // A. A negative source sample uses the sum of two coefficients instead of one.
    const int32_t k0 = 8 * mix.k[0], k1 = 8 * mix.k[1], k2 = 8 * mix.k[2], k3 = 8 * mix.k[3];
    for (uint16_t i = 0; i < length; ++i) {
        // Both samples are read before either is written, so b is mixed with the original a.
        const int32_t A = a[i], B = b[i];
        a[i] = VkfPlay_Clamp16(A + VkfPlay_TowardZero(B * (B < 0 ? k3 + k1 : k3), 10));
        b[i] = VkfPlay_Clamp16(B + VkfPlay_TowardZero(A * (A < 0 ? k2 + k0 : k2), 10));
    }
}

void VkfPlay_HighlightChromaSuppress(int16_t* first, int16_t* second, const uint16_t* level, uint16_t* work,
                                     uint16_t length, uint16_t radius, const int16_t* table, int32_t firstGain,
                                     int32_t secondGain)
{
    constexpr uint16_t kTop = kLevelTableEntries - 1;
    constexpr uint16_t kBright = 300;
    VkfPlay_CopySamplePairs(level, work, length);
    for (uint16_t i = 0; i < length; ++i)
        work[i] = std::min(work[i], kTop);
    // The level is capped like the work line, so that a level above the table cannot index past it.
    for (int32_t i = radius; i + radius < length; ++i) {
        // Spreading reads level, not work, so a widened value is never spread again: with radius
        // 2, a bright sample at 10 reaches 8 to 12 only. The loop bounds keep i - j and i + j
        // inside the line, so samples within radius of either end do not spread.
        const uint16_t v = std::min(level[i], kTop);
        if (level[i] < kBright)
            continue;
        for (int32_t j = 1; j <= radius; ++j) {
            work[i - j] = std::max(work[i - j], v);
            work[i + j] = std::max(work[i + j], v);
        }
    }
    for (uint16_t i = 0; i < length; ++i) {
        const int32_t g = table[std::min(work[i], kTop)];
        // The gain and table entry are combined first; firstGain 128 with an entry of 1024 gives
        // 1024, which leaves the sample unchanged.
        first[i] = VkfPlay_Clamp16(VkfPlay_TowardZero(VkfPlay_TowardZero(8 * firstGain * g, 10) * first[i], 10));
        second[i] = VkfPlay_Clamp16(VkfPlay_TowardZero(VkfPlay_TowardZero(8 * secondGain * g, 10) * second[i], 10));
    }
}

void VkfPlay_ColourMatrix4to3(const uint16_t* in0, const uint16_t* in1, const uint16_t* in2, const uint16_t* in3,
                              int16_t* outA, int16_t* outB, int16_t* outC, uint16_t length,
                              const VkfPlay_ColourMatrix& matrix)
{
    const int16_t* m = matrix.m;
    const uint16_t* const in[4] = {in0, in1, in2, in3};
    // Listed in row order, which is why outC precedes outB.
    int16_t* const out[3] = {outA, outC, outB};
    // The plain loop resumes at the index the wide routine returns and finishes the line.
    for (int32_t i = VkfPlay_ColourMatrixWide(in, out, length, matrix); i < length; ++i) {
        const int32_t v[4] = {in0[i], in1[i], in2[i], in3[i]};
        const auto row = [&](int r) {
            // This shift rounds down, unlike the toward-zero steps elsewhere: a sum of -1 gives
            // -1, not 0.
            return int16_t((v[0] * m[4 * r] + v[1] * m[4 * r + 1] + v[2] * m[4 * r + 2] + v[3] * m[4 * r + 3]) >> 10);
        };
        outA[i] = row(0);
        outC[i] = row(1);
        outB[i] = row(2);
    }
}

void VkfPlay_InterleaveLines(const uint16_t* const* lines, uint16_t length, uint16_t k, uint16_t* destination)
{
    for (uint16_t i = 0; i < length; ++i)
        for (uint16_t c = 0; c < k; ++c)
            destination[size_t(i) * k + c] = lines[c][i];
}

void VkfPlay_CopySamplePairs(const uint16_t* source, uint16_t* destination, uint16_t count)
{
    // A count of 7 copies 6 samples. The two ranges must not overlap, as memcpy requires.
    std::memcpy(destination, source, size_t(count / 2) * 2 * sizeof *source);
}

void VkfPlay_ScaleUnsigned(uint16_t* d, const uint16_t* s, int16_t factor, char op, uint16_t n)
{
    // The factor is reread as unsigned, so -1 acts as 65535.
    const uint32_t f = uint16_t(factor);
    if (op == 'D' && f != 0)
        for (uint16_t i = 0; i < n; ++i)
            d[i] = uint16_t(s[i] / f);
    else if (op == 'U')
        for (uint16_t i = 0; i < n; ++i)
            d[i] = uint16_t(uint32_t(s[i]) * f);
}

void VkfPlay_ScaleSigned(int16_t* d, const int16_t* s, int16_t factor, char op, uint16_t n)
{
    // Division by a zero factor matches neither branch and leaves d untouched. Dividing in 32 bits
    // keeps -32768 / -1 defined; its 32768 is then stored as -32768.
    if (op == 'D' && factor != 0)
        for (uint16_t i = 0; i < n; ++i)
            d[i] = int16_t(int32_t(s[i]) / factor);
    else if (op == 'U')
        for (uint16_t i = 0; i < n; ++i)
            d[i] = int16_t(int32_t(s[i]) * factor);
}

}  // namespace p01
