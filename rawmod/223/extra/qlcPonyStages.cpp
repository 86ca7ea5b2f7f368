/*
 * Smooths the two colour planes in two chained stages. Each call runs the stage's own Sample,
 * which fills planes 0 to 2 with luminance and the two colours, then SevenTap, which filters those
 * into planes 3 to 5. The vertical stage reads planes 3 to 5 of the horizontal one, so plane order
 * and reduced scale (luminance down by 8, colour by 32) are a contract between them; the vertical
 * stage multiplies both back. Each stage object holds its own blend table, which must exist before
 * Sample asks for a weight.
 */
#include "extra/qlcPonyStages.h"

#include "detail/qlDetailStage.h"
#include "extra/qlEC223ExtraKernels.h"

namespace ec223 {

void qlPonyStage::BuildTable()
{
    // The low three bits choose the slope: a power of two, half as much again when s is odd, then
    // a final halving. With mode 3 and offset 10, a difference of 20 gives e = 10, v = 20, u = 10
    // and the weight 15. The cap of 63 lies past 32, from where Blended returns the centre alone.
    const int32_t s = m_params.ponyCurveMode & 7;
    for (int32_t d = 0; d < kEntries; ++d) {
        const int64_t e = d - int64_t(m_params.ponyCurveOffset) > 0 ? d - int64_t(m_params.ponyCurveOffset) : 0;
        const int64_t v = s == 0 ? e >> 2 : s == 1 ? e >> 1 : e << (s - 2);
        const int64_t u = (s & 1) ? v >> 1 : 0;
        const int64_t entry = (v + u) >> 1;
        m_table[d] = int32_t(entry > 63 ? 63 : entry);
    }
}

int32_t qlPonyStage::ColourThreshold() const
{
    return m_params.isoCode == kIso1600Code ? m_params.ponyThreshold : 2 * m_params.ponyThreshold;
}

int32_t qlPonyStage::ProcessLines(int32_t first, int32_t last)
{
    if (!AreaFits(0, 0))
        return QL_RAW_BAD_SETTING;
    // Built once and kept, so the curve parameters have to be final before the first call.
    if (!m_table) {
        if (!qlAllocTable(m_table, kEntries))
            return QL_RAW_NO_MEMORY;
        BuildTable();
    }
    if (const int32_t s = Sample(first, last))
        return s;
    return SevenTap(first, last);
}

int32_t qlPonyStage::SevenTap(int32_t first, int32_t last)
{
    // The taps sum to 16 + 2 * (13 + 8 + 3) = 64, so dividing by 64 keeps a flat area at its
    // level.
    static constexpr int32_t kTaps[] = {16, 13, 8, 3};
    for (int32_t o = first; o <= last; ++o)
        for (int plane = 0; plane < 3; ++plane) {
            const int32_t* in = GetLineData(o, plane);
            int32_t* out = GetLineData(o, plane + 3);
            if (!in || !out)
                return QL_RAW_MISSING;
            for (int32_t x = L(); x <= R(); ++x) {
                if (plane == 0) {
                    out[x] = in[x];
                    continue;
                }
                int32_t sum = kTaps[0] * in[x];
                for (int32_t k = 1; k <= 3; ++k)
                    sum += kTaps[k] * (in[qlMirrored(x, -k, L(), R())] + in[qlMirrored(x, k, L(), R())]);
                out[x] = sum / 64;
            }
        }
    return 0;
}

qlcImgProc* qlcPonyHProc::LuminanceSource() const
{
    const qlEC223ExtraParams& p = m_params;
    // The sparse sigma filter, when it runs, gives the finished luminance whether or not the
    // stair-step reduction runs before it.
    if (p.reducedDevelop == 1)
        return LastInput(kKindYMain);
    if (p.vk2YnrStrength != 0)
        return LastInput(kKindVK2YNR_H);
    return LastInput(p.jagEnable == 1 ? kKindJaggy : kKindYMain);
}

int32_t qlcPonyHProc::Sample(int32_t first, int32_t last)
{
    qlcImgProc* colour = LastInput(kKindColor);
    if (!colour || (m_params.reducedDevelop == 1 && !LastInput(kKindYMain)))
        return QL_RAW_MISSING;
    qlcImgProc* luma = LuminanceSource();
    if (!luma)
        return QL_RAW_BAD_SETTING;
    const int32_t t = ColourThreshold();
    for (int32_t o = first; o <= last; ++o) {
        // A takes the source's plane 2 and B its plane 1, so the colours change places on the way
        // to output planes 1 and 2.
        const int32_t* A[3];
        const int32_t* B[3];
        for (int j = 0; j < 3; ++j)
            if (!(A[j] = LineOf(colour, o + j - 1, 2)) || !(B[j] = LineOf(colour, o + j - 1, 1)))
                return QL_RAW_MISSING;
        const int32_t* Y = LineOf(luma, o, 0);
        int32_t* out[3] = {GetLineData(o, 0), GetLineData(o, 1), GetLineData(o, 2)};
        if (!Y || !out[0] || !out[1] || !out[2])
            return QL_RAW_MISSING;
        qlPonyDraws draws;
        for (int32_t x = L(); x <= R(); ++x) {
            int32_t sa[3], sb[3], ca[3], cb[3], at[3];
            for (int j = 0; j < 3; ++j) {
                const int32_t state = draws.Next(j);
                int32_t off = qlPonyDraws::OffsetOf(state);
                // Near the left edge a leftward draw becomes 0 ... 10 to the right; near the right
                // edge 1 ... 11 becomes -10 ... 0. At x = L generator 0 holds 109 * 13 + 1021 =
                // 2438, a multiple of 23, so its offset of -11 turns into 0.
                if (x < L() + 23 && off < 0)
                    off = state % 23;
                if (x > R() - 23 && off > 0)
                    off -= 11;
                // An area narrower than the reach keeps its draws inside.
                at[j] = qlClamp(x + off, L(), R());
                ca[j] = A[j][x] >> 5;
                cb[j] = B[j][x] >> 5;
                sa[j] = A[j][at[j]] >> 5;
                sb[j] = B[j][at[j]] >> 5;
                // A rejected draw is replaced by the centre of its own line, so the weights still
                // sum to 4.
                if (qlAbs(ca[j] - sa[j]) + qlAbs(cb[j] - sb[j]) >= t)
                    sa[j] = ca[j], sb[j] = cb[j];
            }
            const int32_t Sa = (sa[0] + 2 * sa[1] + sa[2]) / 4, Ca = (ca[0] + 2 * ca[1] + ca[2]) / 4;
            const int32_t Sb = (sb[0] + 2 * sb[1] + sb[2]) / 4, Cb = (cb[0] + 2 * cb[1] + cb[2]) / 4;
            // Luminance is compared at the middle line's drawn position, even if that draw's
            // colour was rejected. The limit of 255 keeps the index inside the table.
            const int32_t dY = qlAbs((Y[x] >> 8) - (Y[at[1]] >> 8));
            const int32_t w = Blend(dY > 255 ? 255 : dY);
            out[1][x] = Blended(Sa, Ca, w);
            out[2][x] = Blended(Sb, Cb, w);
            out[0][x] = Y[x] >> 3;
        }
    }
    return 0;
}

int32_t qlcPonyVProc::Sample(int32_t first, int32_t last)
{
    qlcImgProc* h = LastInput(kKindPonyH);
    if (!h)
        return QL_RAW_MISSING;
    const int32_t t = ColourThreshold();
    for (int32_t o = first; o <= last; ++o) {
        const int32_t* A[23];
        const int32_t* B[23];
        // Row 11 is the line itself; 11 plus an offset of -11 ... 11 stays within 0 ... 22.
        const int32_t* Y[23];
        for (int j = 0; j < 23; ++j)
            if (!(A[j] = LineOf(h, o + j - 11, 4)) || !(B[j] = LineOf(h, o + j - 11, 5)) ||
                !(Y[j] = LineOf(h, o + j - 11, 3)))
                return QL_RAW_MISSING;
        int32_t* out[3] = {GetLineData(o, 0), GetLineData(o, 1), GetLineData(o, 2)};
        if (!out[0] || !out[1] || !out[2])
            return QL_RAW_MISSING;
        qlPonyDraws draws;
        for (int32_t x = L(); x <= R(); ++x) {
            // At an edge the missing neighbour column is replaced by the one on the inner side;
            // the clamp below covers an area one column wide.
            const int32_t columns[3] = {x == L() ? x + 1 : x - 1, x, x == R() ? x - 1 : x + 1};
            int32_t sa[3], sb[3], ca[3], cb[3], row[3];
            for (int j = 0; j < 3; ++j) {
                const int32_t col = qlClamp(columns[j], L(), R());
                row[j] = 11 + qlPonyDraws::OffsetOf(draws.Next(j));
                ca[j] = A[11][col];
                cb[j] = B[11][col];
                sa[j] = A[row[j]][col];
                sb[j] = B[row[j]][col];
                if (qlAbs(ca[j] - sa[j]) + qlAbs(cb[j] - sb[j]) >= t)
                    sa[j] = ca[j], sb[j] = cb[j];
            }
            const int32_t Sa = (sa[0] + 2 * sa[1] + sa[2]) / 4, Ca = (ca[0] + 2 * ca[1] + ca[2]) / 4;
            const int32_t Sb = (sb[0] + 2 * sb[1] + sb[2]) / 4, Cb = (cb[0] + 2 * cb[1] + cb[2]) / 4;
            // The horizontal stage already dropped 3 bits of luminance, so 5 more match its shift
            // by 8 and both stages index the table on the same scale.
            const int32_t dY = qlAbs((Y[11][x] >> 5) - (Y[row[1]][x] >> 5));
            const int32_t w = Blend(dY > 255 ? 255 : dY);
            out[1][x] = Blended(Sa, Ca, w) * 32;
            out[2][x] = Blended(Sb, Cb, w) * 32;
            out[0][x] = Y[11][x] * 8;
        }
    }
    return 0;
}

}  // namespace ec223
