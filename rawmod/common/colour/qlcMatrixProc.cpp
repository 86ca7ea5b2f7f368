/*
 * Turns demosaiced samples into luminance and two differences, line by line, with one block of
 * twelve coefficients in 1/2048 units. The first call to ApplyMatrix builds the block from the
 * develop settings and later calls reuse it, so those settings must not change during the stage's
 * life. For each line the input and output pointers are gathered, and one of three kernels is
 * chosen by the chroma median setting and its two precision switches.
 */
#include "colour/qlcMatrixProc.h"

#include "colour/qlColourStage.h"
#include "colour/qlMatrixInputs.h"
#include "colour/qlMatrixLine.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kHokanVHKind = 36;
constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr int32_t kConvertedColourSpace = 2;

// Rows: red difference, luminance, blue difference. In a row, the words weigh R, G1, B, G2.
constexpr int16_t kStandard[qlcMatrixProc::kWords] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
// The luminance weights add up to 1024, as in the standard block, so four equal samples of 1000
// give 1024 * 1000 / 2048 = 500. The zero rows make both differences 0.
constexpr int16_t kLuminanceOnly[qlcMatrixProc::kWords] = {0, 0, 0, 0, 370, 142, 68, 444, 0, 0, 0, 0};

constexpr double kColourSpace[3][3] = {
    {0.698576759303303, 0.00103425107421862, -0.0417714447175217},
    {-0.184826012708225, 0.99910514140625, -0.0401338848952865},
    {0.0875972028442383, 0.000868261523437608, 0.972406037733307},
};

// Sums are 32-bit in the arithmetic of the coefficients; wrapping (not overflow) keeps
// coefficients from a damaged file harmless.
int32_t sum32(int64_t a, int64_t b, int64_t c, int64_t d)
{
    // A product of a 16-bit word and a 32-bit sample stays below 2^47 in size, so the 64-bit sum
    // cannot overflow, and only the final cast drops high bits.
    return int32_t(uint32_t(uint64_t(a + b + c + d)));
}

}  // namespace

qlcMatrixProc::qlcMatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 3)
{
    m_kind = kKind;
}

int32_t qlcMatrixProc::ProcessLines(int32_t first, int32_t last)
{
    return ApplyMatrix(first, last);
}

void qlcMatrixProc::ConvertColourSpace(int16_t block[kWords])
{
    // The rows are rewritten in place while each new row needs all three old ones, hence the copy.
    int16_t old[kWords];
    for (int i = 0; i < kWords; ++i)
        old[i] = block[i];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // For the first column of the standard block, 717, 307 and -307, the new top word is
            // 500.88 + 0.32 + 12.82 = 514.02, stored as 514; the cast truncates toward zero.
            const double v = old[c] * kColourSpace[r][0] + old[4 + c] * kColourSpace[r][1] +
                             old[8 + c] * kColourSpace[r][2];
            block[4 * r + c] = int16_t(int32_t(v));
        }
}

void qlcMatrixProc::LuminanceOnlyBlock(int16_t out[kWords]) const
{
    for (int i = 0; i < kWords; ++i)
        out[i] = kLuminanceOnly[i];
}

int32_t qlcMatrixProc::BuildBlock(const qlcDevelopParams& block)
{
    if (!qlAllocTable(m_block, kWords))
        return QL_RAW_NO_MEMORY;
    int16_t* k = m_block.get();
    // The bypass outranks both the effect and the matrix option, so its block is never converted.
    if (block.skip != 0) {
        for (int i = 0; i < kWords; ++i)
            k[i] = kStandard[i];
        return 0;
    }
    if (block.effect == kLuminanceOnlyEffect)
        LuminanceOnlyBlock(k);
    else
        for (int i = 0; i < kWords; ++i)
            k[i] = qlAwbWord(m_raw, i);
    if (block.matrixOption == kConvertedColourSpace)
        ConvertColourSpace(k);
    return 0;
}

int32_t qlcMatrixProc::ApplyMatrix(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    const bool reduced = qlReducedPath(m_raw);
    if (!m_block)
        if (const int32_t s = BuildBlock(block))
            return s;
    const int16_t* k = m_block.get();

    qlMatrixInputs inputs;
    if (const int32_t s = qlFindMatrixInputs(*this, reduced, kHokanVHKind, inputs))
        return s;
    const bool fullPrecision = qlSwitchesOf(m_raw).matrixMedianFullPrecision;
    const bool truncated = qlSwitchesOf(m_raw).matrixMedianTruncated;
    for (int32_t l = first; l <= last; ++l) {
        qlMatrixLine line{k};
        if (!qlMatrixLinesAt(inputs, reduced, *this, l, line))
            return QL_RAW_MISSING;
        int32_t* y = line.y;
        int32_t* cr = line.cr;
        int32_t* cb = line.cb;
        if (block.chromaMedian != 0 && (fullPrecision || truncated)) {
            // Plain products, shifted once or divided toward zero.
            const auto scaled = [truncated](int32_t sum) { return truncated ? sum / 2048 : sum >> 11; };
            for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
                const int32_t i0 = line.red[x], i1 = line.green1[x], i2 = line.green2[x], i3 = line.blue[x];
                const int32_t i4 = line.redDiff[x], i5 = line.blueDiff[x];
                // The differences take only words 0 and 2, or 8 and 10, of their rows; the green
                // words are not used here.
                cr[x] = scaled(sum32(int64_t(k[0]) * i4, int64_t(k[2]) * i5, 0, 0));
                y[x] = scaled(sum32(int64_t(k[4]) * i0, int64_t(k[5]) * i1, int64_t(k[7]) * i2, int64_t(k[6]) * i3));
                cb[x] = scaled(sum32(int64_t(k[8]) * i4, int64_t(k[10]) * i5, 0, 0));
            }
            continue;
        }
        if (block.chromaMedian != 0) {
            qlMatrixFromMedianLine(line, m_layout.left, m_layout.right);
            continue;
        }
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int32_t i0 = line.red[x], i1 = line.green1[x], i2 = line.green2[x], i3 = line.blue[x];
            // The block stores blue before the second green, while the locals hold green2 in i2
            // and blue in i3, so words 3 and 2 change places.
            cr[x] = sum32(int64_t(k[0]) * i0, int64_t(k[1]) * i1, int64_t(k[3]) * i2, int64_t(k[2]) * i3) >> 11;
            y[x] = sum32(int64_t(k[4]) * i0, int64_t(k[5]) * i1, int64_t(k[7]) * i2, int64_t(k[6]) * i3) >> 11;
            cb[x] = sum32(int64_t(k[8]) * i0, int64_t(k[9]) * i1, int64_t(k[11]) * i2, int64_t(k[10]) * i3) >> 11;
        }
    }
    return 0;
}
