/*
 * Builds the nine planes of this stage from the white-balanced mosaic and the direction map.
 * ProcessLines runs six passes, each over the whole line range before the next begins: only the
 * vertical pass reads the mosaic, the middle ones rework the stage's own planes, and the last two
 * also read the direction map. Planes are rewritten in place and the row passes share one scratch
 * row, so neither the passes nor their lines can be reordered or run side by side freely.
 */
#include "stages/qlcHokanProc.h"

#include "stages/qlHokanHorizontalRow.h"
#include "stages/qlHokanLines.h"

#include <algorithm>
#include <cstring>

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kWhiteBalanceKind = 30;
constexpr int32_t kDirectionKind = 4;
constexpr int kExchangeWord = 8;
constexpr int kThresholdWord = 11;
constexpr int kShiftWord = 15;
constexpr int kWeightThresholdWord = 16;
constexpr int kNoLevelWord = 17;

}  // namespace

// The window of 5 makes the inputs keep two more lines on either side, which the vertical pass
// reads at l - 2 and l + 2. The scratch row is wider than a line because InterpolateHorizontal may
// clear up to column R + 6, which can equal the width.
qlcHokanProc::qlcHokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 5, layout, sampleSize, 9), m_scratch(size_t(layout.width) + 8)
{
    m_kind = kKind;
}

// Returns the value with its sign, not its magnitude. A tie goes to the later argument: (3, -3, 5)
// gives -3 and (4, -2, 2) gives 2.
int32_t qlcHokanProc::SmallestMagnitude(int32_t a, int32_t b, int32_t c)
{
    if (qlAbs(a) < qlAbs(b))
        return qlAbs(a) < qlAbs(c) ? a : c;
    return qlAbs(b) < qlAbs(c) ? b : c;
}

// BlendRB calls this only while the table is unbuilt, so a shift or threshold setting changed
// afterwards does not reach the weights by that path.
int32_t qlcHokanProc::MakeWeightTable()
{
    return m_weights.Make(qlStageSetting(*this, kShiftWord, 5), qlStageSetting(*this, kWeightThresholdWord, 16));
}

int32_t qlcHokanProc::ProcessLines(int32_t first, int32_t last)
{
    if (!qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    // This pass must come first: it fills planes 0 to 6 and checks the line pointers, which the
    // row passes below then use without a check of their own.
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = InterpolateVertical(l))
            return s;
    for (int32_t l = first; l <= last; ++l)
        SmoothRBHorizontal(l);
    // Has to run before InterpolateHorizontal, which overwrites planes 0 and 3 that this pass is
    // given.
    for (int32_t l = first; l <= last; ++l)
        InterpolateRBHorizontal(l);
    for (int32_t l = first; l <= last; ++l)
        InterpolateHorizontal(l);
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = BlendRB(l))
            return s;
    for (int32_t l = first; l <= last; ++l)
        if (const int32_t s = MakeColorDiff(l))
            return s;
    return 0;
}

int32_t qlcHokanProc::InterpolateVertical(int32_t l)
{
    qlcImgProc* in = FindInput(kWhiteBalanceKind);
    if (!in)
        return QL_RAW_MISSING;
    const int32_t* u2 = in->GetLineData(l - 2, 0);
    const int32_t* u1 = in->GetLineData(l - 1, 0);
    const int32_t* c = in->GetLineData(l, 0);
    const int32_t* d1 = in->GetLineData(l + 1, 0);
    const int32_t* d2 = in->GetLineData(l + 2, 0);
    int32_t* p[7];
    for (int k = 0; k < 7; ++k)
        p[k] = GetLineData(l, k);
    if (!u2 || !u1 || !c || !d1 || !d2 || !p[0] || !p[6])
        return QL_RAW_MISSING;
    // l is an offset in the window, so the current line is added to get the absolute line, whose
    // parity decides whether it is an R line.
    qlHokanVerticalLine line{u2, u1, c, d1, d2, {}, qlIsRLine(m_currentLine + l)};
    std::copy(p, p + 7, line.p);
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    qlHokanVertical(line, w.L, w.R);
    return 0;
}

void qlcHokanProc::SmoothRBHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t L = w.L, R = w.R;
    int32_t* o = m_scratch.data();
    int32_t* p5 = GetLineData(l, 5);
    // The row is smoothed in place, so the filter reads neighbours from a copy; otherwise it would
    // pick up values it had already smoothed.
    std::memcpy(o, p5, size_t(R + 4) * 4);
    qlHokanSmoothRow(o, p5, false, 0, L, R);
    int32_t* p6 = GetLineData(l, 6);
    std::memcpy(o, p6, size_t(R + 4) * 4);
    // The left neighbour of the first blue column: the column before it as the vertical pass
    // left it, or (the framework's way) the blue column repeated.
    const int32_t edge = qlSwitchesOf(m_raw).hokanBlueEdgeFromFirstColumn ? o[L] : o[L + 1];
    qlHokanSmoothRow(o, p6, true, edge, L, R);
}

void qlcHokanProc::InterpolateRBHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    qlHokanHalves({GetLineData(l, 0), GetLineData(l, 3), GetLineData(l, 7), GetLineData(l, 8)}, w.L, w.R);
}

void qlcHokanProc::InterpolateHorizontal(int32_t l)
{
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t L = w.L, R = w.R;
    int32_t* o = m_scratch.data();
    // One pair further: the inner rule up to R + 4 and the closing values at R + 5, where the
    // line leaves room for them. The vertical pass writes up to R + 3; the columns beyond read
    // as zero, as on a fresh ring, so the line never depends on what an earlier line left there.
    const bool further = qlSwitchesOf(m_raw).hokanPairsOneFurther && R + 6 <= int32_t(m_layout.width);
    for (int k = 0; k < 5; ++k) {
        int32_t* p = GetLineData(l, k);
        std::memcpy(o, p, size_t(R + 4) * 4);
        if (!further) {
            qlHokanHorizontalRow(o, p, k, L, R);
            continue;
        }
        std::fill(o + R + 4, o + R + 7, 0);
        qlHokanHorizontalRow(o, p, k, L, R + 2);
        const int32_t e = R + 4, c = R + 5;
        if (k == 0 || k == 2) {
            // Columns R + 4 to R + 6 were cleared in the copy, so only o[R + 2] counts here: 160
            // there gives 160 / 16 = 10.
            p[e] = (o[e - 2] + 6 * o[e] + o[e + 2]) / 16;
            p[c] = o[c - 1] / 2;
        } else if (k == 1 || k == 3) {
            p[c] = (3 * o[c] + o[c - 2]) / 8;
        } else {
            p[c] = 2 * o[c];
        }
    }
}

int32_t qlcHokanProc::BlendRB(int32_t l)
{
    qlcImgProc* map = FindInput(kDirectionKind);
    if (!map)
        return QL_RAW_MISSING;
    // The table is made on the first blended line and kept for the later ones; a failure to make
    // it ends the pass.
    if (!m_weights.Built())
        if (const int32_t s = MakeWeightTable())
            return s;
    const int32_t* d = map->GetLineData(l, 0);
    if (!d)
        return QL_RAW_MISSING;
    qlHokanBlendLine line{d, m_weights.Words(), qlStageSetting(*this, kNoLevelWord, 0) != 1, {}};
    for (int k = 0; k < 9; ++k)
        line.p[k] = GetLineData(l, k);
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    qlHokanBlend(line, w.L, w.R);
    return 0;
}

int32_t qlcHokanProc::MakeColorDiff(int32_t l)
{
    qlcImgProc* map = FindInput(kDirectionKind);
    if (!map)
        return QL_RAW_MISSING;
    const int32_t* d = map->GetLineData(l, 0);
    if (!d)
        return QL_RAW_MISSING;
    // Without a develop setting the green exchange is on and its threshold is 384. The threshold
    // is narrowed to a signed 16-bit value.
    qlHokanColourDiffLine line{d, qlStageSetting(*this, kExchangeWord, 1) != 0,
                               int16_t(qlStageSetting(*this, kThresholdWord, 384)),
                               qlSwitchesOf(m_raw).colourDiffSignedMinimum, {}};
    for (int k = 0; k < 5; ++k)
        line.p[k] = GetLineData(l, k);
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    qlHokanColourDiff(line, w.L, w.R);
    return 0;
}
