/*
 * Weighs red, two greens and blue with twelve words in units of 1/2048 to give a luminance and two
 * colour differences. ProcessLines hands its range to ApplyMatrix, which has BuildBlock choose the
 * words on the first run and reuses them afterwards, so settings that change later do not reach
 * them. The samples come from one input on the reduced path and from two on the full-size path.
 * Results go to planes 0 (luminance), 1 (red difference) and 2 (blue difference).
 */
#include "colour/qlcMatrixProc.h"

#include "colour/qlColourStage.h"
#include "colour/qlMatrixLine.h"
#include "qlRawModStatus.h"

namespace {

constexpr int32_t kHokanVHKind = 36;
constexpr int32_t kMedianKind = 16;
constexpr int32_t kReducedFrontKind = 46;
constexpr int32_t kLuminanceOnlyEffect = 4;
constexpr int32_t kConvertedColourSpace = 2;

// Rows: red difference, luminance, blue difference. In a row, the words weigh R, G1, B, G2.
constexpr int16_t kStandard[qlcMatrixProc::kWords] = {717, -717, -113, 113, 307, 205, 113, 399, -307, 307, 911, -911};
// The luminance words add up to 1024, as in the standard block, so after the shift by 11 a grey of
// 1000 gives 500 with either.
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
    // The copy is needed because a new word mixes the three old words of its column, while the
    // loop overwrites them row by row.
    int16_t old[kWords];
    for (int i = 0; i < kWords; ++i)
        old[i] = block[i];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const double v = old[c] * kColourSpace[r][0] + old[4 + c] * kColourSpace[r][1] +
                             old[8 + c] * kColourSpace[r][2];
            // The fraction is dropped toward zero: a column of 0, 370, 0 gives 0.38, 369.67 and
            // 0.32, stored as 0, 369 and 0.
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
    // With skip set the standard words stay as they are: the early return also leaves out the
    // effect and the colour-space conversion.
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

    qlcImgProc* front = nullptr;
    qlcImgProc* median = nullptr;
    if (reduced) {
        front = qlLastInputOfKind(*this, kReducedFrontKind);
        if (!front)
            return QL_RAW_BAD_SETTING;
    } else {
        front = qlLastInputOfKind(*this, kHokanVHKind);
        median = qlLastInputOfKind(*this, kMedianKind);
        if (!front || !median)
            return QL_RAW_MISSING;
    }
    const bool fullPrecision = qlSwitchesOf(m_raw).matrixMedianFullPrecision;
    const bool truncated = qlSwitchesOf(m_raw).matrixMedianTruncated;
    // Planes of the source for i0 (R), i1 (G1), i2 (G2), i3 (B), i4 (R-G), i5 (B-G).
    const int fullPlanes[4] = {0, 1, 2, 3};
    // The reduced input has a single green plane, number 4, which serves as both G1 and G2.
    const int reducedPlanes[6] = {0, 4, 4, 3, 1, 2};
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in[6] = {};
        for (int i = 0; i < 4; ++i)
            in[i] = front->GetLineData(l, reduced ? reducedPlanes[i] : fullPlanes[i]);
        // The difference lines must exist even when chromaMedian is zero and the sums do not use
        // them.
        for (int i = 4; i < 6; ++i)
            in[i] = reduced ? front->GetLineData(l, reducedPlanes[i]) : median->GetLineData(l, i - 4);
        int32_t* y = GetLineData(l, 0);
        int32_t* cr = GetLineData(l, 1);
        int32_t* cb = GetLineData(l, 2);
        for (const int32_t* p : in)
            if (!p)
                return QL_RAW_MISSING;
        if (!y || !cr || !cb)
            return QL_RAW_MISSING;
        // The two ways differ for negative sums: -1 becomes 0 by division but stays -1 by the
        // shift. Division wins when both switches are on.
        if (block.chromaMedian != 0 && (fullPrecision || truncated)) {
            // Plain products, shifted once or divided toward zero.
            const auto scaled = [truncated](int32_t sum) { return truncated ? sum / 2048 : sum >> 11; };
            for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
                const int32_t i0 = in[0][x], i1 = in[1][x], i2 = in[2][x], i3 = in[3][x];
                const int32_t i4 = in[4][x], i5 = in[5][x];
                // The differences make the green words needless here: in the standard block k[1]
                // is -k[0] and k[3] is -k[2], so 717 x (R-G) - 113 x (B-G) equals the four-term
                // sum.
                cr[x] = scaled(sum32(int64_t(k[0]) * i4, int64_t(k[2]) * i5, 0, 0));
                // The lines run R, G1, G2, B but the words R, G1, B, G2, so k[7] goes with i2 and
                // k[6] with i3.
                y[x] = scaled(sum32(int64_t(k[4]) * i0, int64_t(k[5]) * i1, int64_t(k[7]) * i2, int64_t(k[6]) * i3));
                cb[x] = scaled(sum32(int64_t(k[8]) * i4, int64_t(k[10]) * i5, 0, 0));
            }
            continue;
        }
        if (block.chromaMedian != 0) {
            const qlMatrixLine line{k, in[0], in[1], in[2], in[3], in[4], in[5], y, cr, cb};
            qlMatrixFromMedianLine(line, m_layout.left, m_layout.right);
            continue;
        }
        // Without the chroma median the differences come straight from the colours. A row whose
        // words add up to zero, such as 717, -717, -113, 113, gives 0 for grey.
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            const int32_t i0 = in[0][x], i1 = in[1][x], i2 = in[2][x], i3 = in[3][x];
            cr[x] = sum32(int64_t(k[0]) * i0, int64_t(k[1]) * i1, int64_t(k[3]) * i2, int64_t(k[2]) * i3) >> 11;
            y[x] = sum32(int64_t(k[4]) * i0, int64_t(k[5]) * i1, int64_t(k[7]) * i2, int64_t(k[6]) * i3) >> 11;
            cb[x] = sum32(int64_t(k[8]) * i0, int64_t(k[9]) * i1, int64_t(k[11]) * i2, int64_t(k[10]) * i3) >> 11;
        }
    }
    return 0;
}
