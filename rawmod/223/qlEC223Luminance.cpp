/*
 * Turns four bands of sharpening detail into a brightness-weighted signal, has the main luminance
 * stage combine it with the luminance, and composes the final luminance by lowering it where the
 * chroma is strong. Each stage finds its sources by kind among its inputs, so the kind numbers
 * here must match the stage rows of the graph. Gain and chroma curves are made from the develop
 * parameters at the first ProcessLines call that needs them and are then kept. In a plain develop
 * the detail stage writes nothing, the main stage takes its copying path, and the composition only
 * scales.
 */
#include "qlEC223Luminance.h"

#include "qlEC223StageContext.h"
#include "qlRawModStatus.h"
#include "qlWrap32.h"

namespace ec223 {

namespace {

constexpr int32_t kLast = qlEC223FourBandYApcGainProcs::kEntries - 1;

// Lowers entries from `from` on, stepping by `step`, to their cap for as long as the cap lies
// below the entry.
template <typename Cap>
void capWhileAbove(uint16_t* t, int32_t from, int32_t step, int32_t end, Cap cap)
{
    // The end is included when stepping up and excluded when stepping down, so the two uses below
    // cover entries 0 to 1023 and entries from the top start down to 513.
    for (int32_t i = from; step > 0 ? i <= end : i > end; i += step) {
        const int32_t c = cap(i);
        if (!(c < int32_t(t[i])))
            return;
        t[i] = uint16_t(c < 0 ? 0 : c);
    }
}

}  // namespace

int32_t qlMakeApcGainCurveTable(const qlcApcGainCurve& g, int32_t w, uint16_t* t)
{
    // The knee codes follow two different lines on either side of 7, so positions do not rise
    // steadily with the code: gainKnee1 gives 384 at 7 but 32 at 8, and gainKnee2 gives 608 at 7
    // but 128 at 8. L can therefore lie below H.
    const int64_t H = g.gainKnee1 > 7 ? 16 * int64_t(g.gainKnee1) - 96 : 32 * int64_t(g.gainKnee1) + 160;
    const int64_t L = g.gainKnee2 > 7 ? 32 * int64_t(g.gainKnee2) - 128 : 32 * int64_t(g.gainKnee2) + 384;
    // This comes before the first write, which is what leaves the table untouched on failure. A
    // knee at exactly 1024 is accepted and just leaves nothing for the segment after it.
    if (H > 1024 || L > 1024)
        return QL_RAW_BAD_SETTING;
    // Knees far below 0 put positions beyond any slope's reach: the products wrap as 64-bit
    // registers do.
    const auto value = [&](int32_t base, int64_t d, int32_t slope) {
        // A positive slope lowers the gain with distance: base 256, distance 32 and slope 4 give
        // 256 - 128 / 16 = 248, and a scale w of 256 leaves that as it is.
        const int64_t detail = int64_t(0 - uint64_t(d) * uint64_t(int64_t(slope))) / 16;
        const int64_t scaled = int64_t(uint64_t(int64_t(w)) * uint64_t(int64_t(uint64_t(int64_t(base)) + uint64_t(detail))));
        return uint16_t(qlClip64(scaled / 256, INT16_MIN, UINT16_MAX));
    };
    // Knees below 0 leave their segments empty; the last segment starts at the later knee.
    const int64_t h = qlClip64(H, 0, 1024), l = qlClip64(L, 0, 1024);
    for (int64_t i = 0; i < h; ++i)
        t[i] = value(g.gainBase1, i, g.gainSlope1);
    // Distances count from the unclipped knee, so a knee below 0 enters its segment partway: with
    // H at -96, entry 0 already has distance 96.
    for (int64_t i = h; i < l; ++i)
        t[i] = value(g.gainBase2, i - H, g.gainSlope2);
    for (int64_t i = l > h ? l : h; i <= kLast; ++i)
        t[i] = value(g.gainBase3, i - L, g.gainSlope3);
    // The cap is a ramp up from entry 0. With w 256 and bottomMode 1 it is 16 per entry, so a
    // table flat at 256 becomes 0, 16, ... 240 in its first sixteen entries and is left alone from
    // entry 16, where the cap reaches 256.
    const int32_t S = g.bottomMode == 1 ? 16 : g.bottomMode == 2 ? 8 : g.bottomMode == 3 ? 4 : 0;
    if (S)
        capWhileAbove(t, 0, 1, kLast, [&](int32_t i) { return int32_t(int64_t(w) * i * S / 256); });
    const int32_t U = g.topMode == 1 ? 4 : g.topMode == 2 ? 2 : g.topMode == 3 ? 1 : 0;
    if (U) {
        // A topStart of 4 puts V at 896: the entries above it become 0, and with topMode 1 and w
        // 256 the cap going down is 0 at 896, 1 at 895 and so on. A topStart of 0 puts V past the
        // table, so nothing is zeroed.
        const int64_t V = g.topStart == 0 ? 1024 : 768 + 32 * int64_t(g.topStart);
        if (V < kLast)
            for (int64_t i = V < 0 ? 0 : V + 1; i <= kLast; ++i)
                t[i] = 0;
        // A V below 0 becomes -1, and the downward loop then ends before it touches an entry.
        const int32_t from = int32_t(qlClip64(V, -1, kLast));
        capWhileAbove(t, from, -1, 512, [&](int32_t i) { return int32_t(int64_t(w) * ((V - i) * U / 4) / 256); });
    }
    return 0;
}

qlEC223FourBandYApcGainProcs::qlEC223FourBandYApcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                                           int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 3), m_option(option)
{
    m_kind = kKind;
}

int32_t qlEC223FourBandYApcGainProcs::MakeTable(qlTable<uint16_t>& table, int32_t at)
{
    if (!qlAllocTable(table, kEntries))
        return QL_RAW_NO_MEMORY;
    const auto w = [&](int32_t k) { return qlDevelopParam(*this, at + k); };
    // Eleven consecutive parameters fill the curve by position. The struct's field order, with
    // knee 2 before knee 1 and slope 2 before slope 1, is thus the order of the parameters, and
    // moving a field would reassign them.
    const qlcApcGainCurve curve = {w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8), w(9), w(10)};
    const int32_t scale = qlDevelopParam(*this, kApcGainUnity) == 1 ? 256 : qlDevelopParam(*this, kApcGainScale);
    return qlMakeApcGainCurveTable(curve, scale, table.get());
}

int32_t qlEC223FourBandYApcGainProcs::MakePosGainTable()
{
    return MakeTable(m_pos, kYApcGainPos);
}

int32_t qlEC223FourBandYApcGainProcs::MakeNegGainTable()
{
    return MakeTable(m_neg, kYApcGainNeg);
}

int32_t qlEC223FourBandYApcGainProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223UserParams u = qlStageContext(*this).userParams;
    if (u.plainDevelop != 0)
        return 0;
    if (!m_pos)
        if (const int32_t s = MakePosGainTable())
            return s;
    if (!m_neg)
        if (const int32_t s = MakeNegGainTable())
            return s;
    double k = 1.0;
    if (const int32_t s = qlExposureFactor(u.exposure, &k))
        return s;
    const double C = k * 1024.0;
    // At a factor of one the scaling in floating point gives back the brightness itself.
    const bool unit = k == 1.0;
    qlcImgProc* hor = qlLastInputOfKind(*this, 19);
    qlcImgProc* twoD = qlLastInputOfKind(*this, 20);
    qlcImgProc* af = qlLastInputOfKind(*this, 21);
    qlcImgProc* ver = qlLastInputOfKind(*this, 23);
    qlcImgProc* mix = qlLastInputOfKind(*this, 34);
    if (!hor || !twoD || !af || !ver || !mix)
        return QL_RAW_BAD_SETTING;
    const int32_t l = m_layout.left, r = m_layout.right;
    const uint16_t* pos = m_pos.get();
    const uint16_t* neg = m_neg.get();
    for (int32_t line = first; line <= last; ++line) {
        const int32_t* ha = hor->GetLineData(line, 0);
        const int32_t* hb = hor->GetLineData(line, 1);
        const int32_t* R = twoD->GetLineData(line, 0);
        const int32_t* A = af->GetLineData(line, 0);
        const int32_t* V = ver->GetLineData(line, 0);
        const int32_t* y = mix->GetLineData(line, 2);
        int32_t* p1 = GetLineData(line, 1);
        int32_t* p2 = GetLineData(line, 2);
        if (!ha || !hb || !R || !A || !V || !y || !p1 || !p2)
            return QL_RAW_MISSING;
        for (int32_t c = l; c <= r; ++c) {
            // Each band loses its two lowest bits before the sum, so the shifts cannot be merged
            // into one: 7, 5, 3, -1 and a doubled 3 give (1 + 1 + 0 - 1 + 1) * 4 = 8, not 20.
            const int64_t s = (int64_t(ha[c] >> 2) + (hb[c] >> 2) + (V[c] >> 2) + (R[c] >> 2) + ((2 * int64_t(A[c])) >> 2)) * 4;
            p2[c] = int32_t(s);
            // The limit also keeps the weighted result within 32 bits: 262143 times the largest
            // table value 65535, shifted by 4, is about 1.07 billion. Plane 2 keeps the sum from
            // before the limit.
            const int64_t d = qlClip64(s, -262143, 262143);
            // The smoothing with weights 1, 2, 2, 2, 1 reads two columns either way, so the outer
            // two columns on each side use their own brightness instead.
            const bool edge = c <= l + 1 || c >= r - 1;
            const int64_t lum =
                edge ? y[c] : (int64_t(y[c - 2]) + y[c + 2] + 2 * (int64_t(y[c - 1]) + y[c] + y[c + 1])) / 8;
            const int32_t index = unit ? int32_t(qlClip64(lum, 0, kEntries - 1))
                                       : qlClip(qlTrunc(double(lum) * C / 1024.0), 0, kEntries - 1);
            // A table value of 16 is a gain of one. Negative detail is shifted as a magnitude so
            // that both signs round towards zero: -5 with gain 8 gives -2, where shifting -40
            // directly would give -3.
            p1[c] = int32_t(d >= 0 ? (d * pos[index]) >> 4 : -((-d * neg[index]) >> 4));
        }
    }
    return 0;
}

bool qlEC223YMainProcs::ReducedPath() const
{
    // The full-size graph feeds this stage from kYApcGain and the reduced one from kPreAPC; the
    // context's flag tells the two develops apart, and only the value 1 means reduced.
    return qlStageContext(*this).reducedDevelop == 1;
}

int32_t qlEC223YMainProcs::ProcessLines(int32_t first, int32_t last)
{
    if (qlStageContext(*this).userParams.plainDevelop != 0)
        return CopyLuminance(first, last);
    return AddSharpeningSignal(first, last);
}

qlEC223SourceChoiceYCompProcs::qlEC223SourceChoiceYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                                             int16_t plainLuminance)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_plainLuminance(plainLuminance)
{
    m_kind = kKind;
}

int32_t qlEC223SourceChoiceYCompProcs::MakeCurves()
{
    for (int k = 0; k < 2; ++k) {
        qlTable<int16_t>& table = k == 0 ? m_cb : m_cr;
        if (!qlAllocTable(table, kEntries))
            return QL_RAW_NO_MEMORY;
        const int32_t at = k == 0 ? kYCompCb : kYCompCr;
        const int64_t offset = qlDevelopParam(*this, at + 1), base = qlDevelopParam(*this, at + 2),
                      range = qlDevelopParam(*this, at + 3), step = qlDevelopParam(*this, at + 4);
        const int32_t shift = qlDevelopParam(*this, at + 5) & 31;
        for (int32_t i = 0; i < kEntries; ++i) {
            // The ramp is held between base and base + range. With offset 64, base 0, range 64,
            // step 32 and shift 1, entry 0 gives 0, entry 96 gives 32, and entries from 128 on
            // give 64.
            const int64_t v = base + (((i - offset) * step) / 16 >> shift);
            table[i] = int16_t(qlClip64(qlClip64(v, base, base + range), INT16_MIN, INT16_MAX));
        }
    }
    return 0;
}

int32_t qlEC223SourceChoiceYCompProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlEC223Context& context = qlStageContext(*this);
    const auto threshold = [&](int32_t at) {
        const int32_t code = qlDevelopParam(*this, at);
        return code == 3 ? 128 : w32::mul(32, code);  // the file's word: its product wraps
    };
    const int32_t tb = threshold(kYCompCb), tr = threshold(kYCompCr);
    if (!m_cb || !m_cr)
        if (const int32_t s = MakeCurves())
            return s;
    qlcImgProc* colour = qlLastInputOfKind(*this, 15);
    if (!colour)
        return QL_RAW_BAD_SETTING;
    const bool reduced = context.reducedDevelop == 1;
    const bool pony = qlDevelopParam(*this, kPonyOn) == 1;
    qlcImgProc *ys = nullptr, *cs = colour;
    int32_t yp = 0, crp = 1, cbp = 2;
    // The order of the tests is the priority: Pony first, then the sigma filter, then the jaggy
    // stage, then the main luminance. Pony supplies chroma as well, with Cb and Cr in the opposite
    // plane order to the colour stage; the other three supply only luminance, in plane 0.
    if (pony && (!reduced || context.request.scale > 512)) {
        ys = cs = qlLastInputOfKind(*this, 100), yp = 3, crp = 5, cbp = 4;
    } else if (!reduced && context.userParams.vk2NrOn != 0) {
        // The sigma filter runs on whichever luminance is finished, with or without the
        // stair-step reduction, and its result is the one composed.
        ys = qlLastInputOfKind(*this, 87);
    } else if (!reduced && qlDevelopParam(*this, kJaggyOn) == 1) {
        ys = qlLastInputOfKind(*this, 59);
    } else {
        ys = qlLastInputOfKind(*this, 29);
    }
    if (!ys || !cs)
        return QL_RAW_BAD_SETTING;
    const bool plainY = m_plainLuminance != 0 || context.userParams.plainDevelop != 0;
    for (int32_t line = first; line <= last; ++line) {
        const int32_t* Y = ys->GetLineData(line, yp);
        const int32_t* cr = cs->GetLineData(line, crp);
        const int32_t* cb = cs->GetLineData(line, cbp);
        int32_t* out = GetLineData(line, 1);
        if (!Y || !cr || !cb || !out)
            return QL_RAW_MISSING;
        for (int32_t c = m_layout.left; c <= m_layout.right; ++c) {
            if (plainY) {
                out[c] = Y[c] / 8;
                continue;
            }
            // The luminance is held to 16 bits here only: the source's own line stays as its
            // stage made it, for every other stage that reads it.
            const int32_t y = qlClip(Y[c], 0, 65535);
            const int64_t er = cr[c] > tr ? int64_t(cr[c]) - tr : 0, eb = cb[c] > tb ? int64_t(cb[c]) - tb : 0;
            // The clip above keeps y / 256 within the 256 curve entries. For y 32000, a Cr excess
            // of 336, a curve value of 32 at entry 125 and no Cb excess, the result is 4000 - 84 =
            // 3916.
            out[c] = int32_t(y / 8 - (m_cr[y / 256] * er) / 128 - (m_cb[y / 256] * eb) / 128);
        }
    }
    return 0;
}

}  // namespace ec223
