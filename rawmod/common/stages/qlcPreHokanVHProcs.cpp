/*
 * Splits mosaic lines into four planes and fills each one in two passes. InterpolateVertical gives
 * every plane values at its own column parity, and InterpolateHorizontal then smooths those and
 * fills the columns between. Each pass doubles the level, so a flat 100 becomes 200 and then 400.
 * The order matters: the second pass relies on the first for its input and for the check that the
 * lines exist.
 */
#include "stages/qlcPreHokanVHProcs.h"

#include <cstring>

#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kReaderKind = 6;

// Planes whose samples stand at even columns (R and G2 on their lines).
void smoothEvenPlane(int32_t* p, const int32_t* o, int32_t L, int32_t R)
{
    // Column L has no sample at L - 2, so the weights become 3 and 1 over 2, which keeps the gain
    // of 2 that 1 6 1 over 4 has inside.
    p[L] = (3 * o[L] + o[L + 2]) / 2;
    for (int32_t x = L + 2; x <= R; x += 2)
        p[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
    for (int32_t x = L + 1; x <= R + 1; x += 2)
        p[x] = o[x - 1] + o[x + 1];
    p[R + 2] = (3 * o[R + 2] + o[R]) / 2;
    p[R + 3] = 2 * o[R + 2];
}

// Planes whose samples stand at odd columns (G1 and B).
void smoothOddPlane(int32_t* p, const int32_t* o, int32_t L, int32_t R)
{
    // Column L lies before the first odd sample, so that sample is doubled to keep the gain at 2.
    p[L] = 2 * o[L + 1];
    p[L + 1] = (3 * o[L + 1] + o[L + 3]) / 2;
    for (int32_t x = L + 3; x <= R + 1; x += 2)
        p[x] = (o[x - 2] + 6 * o[x] + o[x + 2]) / 4;
    for (int32_t x = L + 2; x <= R; x += 2)
        p[x] = o[x - 1] + o[x + 1];
    p[R + 2] = 2 * o[R + 1];
    p[R + 3] = (3 * o[R + 3] + o[R + 1]) / 2;
}

}  // namespace

qlcPreHokanVHProcs::qlcPreHokanVHProcs(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 4), m_previous(size_t(layout.width) + 4)
{
    m_kind = kKind;
}

int32_t qlcPreHokanVHProcs::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = InterpolateVertical(first, last))
        return s;
    InterpolateHorizontal(first, last);
    return 0;
}

int32_t qlcPreHokanVHProcs::InterpolateVertical(int32_t first, int32_t last)
{
    qlcImgProc* in = Input(0);
    if (!in || in->Kind() != kReaderKind)
        return QL_RAW_MISSING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* u2 = in->GetLineData(l - 2, 0);
        const int32_t* u1 = in->GetLineData(l - 1, 0);
        const int32_t* c = in->GetLineData(l, 0);
        const int32_t* d1 = in->GetLineData(l + 1, 0);
        const int32_t* d2 = in->GetLineData(l + 2, 0);
        int32_t* p[4] = {GetLineData(l, 0), GetLineData(l, 1), GetLineData(l, 2), GetLineData(l, 3)};
        if (!u2 || !u1 || !c || !d1 || !d2 || !p[0] || !p[1] || !p[2] || !p[3])
            return QL_RAW_MISSING;
        const bool rLine = qlIsRLine(m_currentLine + l);
        for (int32_t x = w.L; x <= w.R + 2; x += 2) {
            // s0 and s1 smooth samples of the line's own colours, which recur two lines away; n0
            // and n1 add the lines above and below, which carry the other two colours. Both forms
            // have gain 2.
            const int32_t s0 = (u2[x] + 6 * c[x] + d2[x]) / 4, n0 = u1[x] + d1[x];
            const int32_t s1 = (u2[x + 1] + 6 * c[x + 1] + d2[x + 1]) / 4, n1 = u1[x + 1] + d1[x + 1];
            p[0][x] = rLine ? s0 : n0;
            p[2][x] = rLine ? n0 : s0;
            p[1][x + 1] = rLine ? s1 : n1;
            p[3][x + 1] = rLine ? n1 : s1;
            p[1][x] = p[3][x] = 0;
            p[0][x + 1] = p[2][x + 1] = 0;
        }
    }
    return 0;
}

void qlcPreHokanVHProcs::InterpolateHorizontal(int32_t first, int32_t last)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const size_t run = size_t(w.R + 4);
    for (int32_t l = first; l <= last; ++l)
        for (int k = 0; k < 4; ++k) {
            int32_t* p = GetLineData(l, k);
            // The smoothing reads column x - 2 after it has been overwritten in p, so it works
            // from a copy of columns 0 ... R + 3. The factor 4 is the byte size of a sample.
            std::memcpy(m_previous.data(), p, run * 4);
            if (k == 0 || k == 2)
                smoothEvenPlane(p, m_previous.data(), w.L, w.R);
            else
                smoothOddPlane(p, m_previous.data(), w.L, w.R);
        }
}
