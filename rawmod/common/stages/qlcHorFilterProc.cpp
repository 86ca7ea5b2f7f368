/*
 * Runs a symmetric-width row filter over one plane of a source stage and writes the result to a
 * given destination plane. ProcessLines applies it to the first input, while derived stages call
 * FilterLines once per plane they need. The taps are those from SetTaps if it was called,
 * otherwise the built-in kernel for the tap count.
 */
#include "stages/qlcHorFilterProc.h"

#include <algorithm>

#include "qlRawModStatus.h"
#include "stages/qlHorizontalTapsLine.h"
#include "stages/qlFilterKernels.h"
#include "stages/qlStageConventions.h"

qlcHorFilterProc::qlcHorFilterProc(const char* name, int32_t taps, qlcImgLayout layout, int32_t sampleSize,
                                   int32_t planes)
    : qlcImgProc(name, 1, layout, sampleSize, planes), m_tapCount(taps)
{
    m_kind = kKind;
}

// The array must hold as many taps as the stage was made with, up to nine. A normaliser of 0 is
// accepted here but refused in FilterLines.
void qlcHorFilterProc::SetTaps(const int32_t* taps, int32_t normaliser)
{
    for (int32_t k = 0; k < m_tapCount && k < 9; ++k)
        m_taps[k] = taps[k];
    m_normaliser = normaliser;
    m_tapsSet = 1;
}

int32_t qlcHorFilterProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* in = Input(0);
    if (!in)
        return QL_RAW_MISSING;
    return FilterLines(in, 0, Plane(0), first, last);
}

int32_t qlcHorFilterProc::FilterLines(qlcImgProc* source, int32_t plane, qlcImgData* destination, int32_t first,
                                      int32_t last)
{
    // The lookup also guards the tap count: a count without a built-in kernel is refused even when
    // SetTaps supplied the taps.
    const qlFilterKernel* builtIn = qlBuiltInKernel(m_tapCount);
    if (!builtIn)
        return 1;
    const int32_t* taps = m_tapsSet == 1 ? m_taps : builtIn->values;
    const int32_t n = m_tapsSet == 1 ? m_normaliser : builtIn->normaliser;
    if (n == 0)
        return QL_RAW_BAD_SETTING;
    if (!destination || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t h = m_tapCount / 2;
    // Only the undivided three-tap filter stops one column short; the others filter from
    // L + h to R + 2 - h.
    const bool undivided = m_tapCount == 3 && n == 1;
    // With L = 0 and R = 100, three divided taps filter columns 1 to 102 and scale 0 and 103;
    // undivided, they filter 1 to 101 and scale 0 and 102. Nine taps filter 4 to 98 and scale the
    // rest up to 102.
    const int32_t end = m_tapCount == 3 && !undivided ? w.R + 3 : w.R + 2;
    const int32_t from = w.L + h;
    const int32_t to = m_tapCount == 3 ? end - 1 : w.R + 2 - h;
    int32_t gain = 0;
    for (int32_t k = 0; k < m_tapCount; ++k)
        gain += taps[k];
    gain /= n;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = source->GetLineData(l, plane);
        int32_t* out = destination->GetLineData(l);
        if (!in || !out)
            return QL_RAW_MISSING;
        // The columns the taps do not fit take the filter's gain alone.
        for (int32_t x = w.L; x <= std::min(from - 1, end); ++x)
            out[x] = gain * in[x];
        // Starting no earlier than from keeps the two edge loops apart when the range is narrower
        // than the kernel.
        for (int32_t x = std::max({to + 1, from, w.L}); x <= end; ++x)
            out[x] = gain * in[x];
        qlFilterTapsLine(in, out, {taps, m_tapCount, n, undivided}, from, to);
    }
    return 0;
}
