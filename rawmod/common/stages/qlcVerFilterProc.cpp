/*
 * Convolves the lines of input 0 vertically and writes the result to plane 0. The taps and
 * normaliser come from SetTaps if it was called, otherwise from the built-in kernel for the
 * window. Each output line needs m_window / 2 input lines on either side.
 */
#include "stages/qlcVerFilterProc.h"

#include "qlRawModStatus.h"
#include "stages/qlFilterKernels.h"
#include "stages/qlStageConventions.h"

qlcVerFilterProc::qlcVerFilterProc(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize,
                                   int32_t planes)
    : qlcImgProc(name, window, layout, sampleSize, planes)
{
    m_kind = kKind;
}

// Copies the taps, so the caller's array need not outlive the call, but it must hold one for each
// window line, up to nine. A normaliser of 0 is accepted here and refused by ProcessLines.
void qlcVerFilterProc::SetTaps(const int32_t* taps, int32_t normaliser)
{
    for (int32_t k = 0; k < m_window && k < 9; ++k)
        m_taps[k] = taps[k];
    m_normaliser = normaliser;
    m_tapsSet = 1;
}

// A window the filter has no kernel for computes nothing, as a filter no pipeline builds.
int32_t qlcVerFilterProc::ProcessLines(int32_t first, int32_t last)
{
    // The built-in kernel is looked up even when taps were set, so a window without one computes
    // nothing in either case.
    const qlFilterKernel* builtIn = qlBuiltInKernel(m_window);
    if (!builtIn)
        return 0;
    const int32_t* taps = m_tapsSet == 1 ? m_taps : builtIn->values;
    const int32_t n = m_tapsSet == 1 ? m_normaliser : builtIn->normaliser;
    qlcImgProc* in = Input(0);
    if (!in)
        return QL_RAW_MISSING;
    if (n == 0 || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t h = m_window / 2;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* rows[9];
        for (int32_t k = 0; k < m_window; ++k)
            if (!(rows[k] = in->GetLineData(l - h + k, 0)))
                return QL_RAW_MISSING;
        int32_t* out = GetLineData(l, 0);
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            int32_t sum = 0;
            for (int32_t k = 0; k < m_window; ++k)
                sum += taps[k] * rows[k][x];
            // Integer division drops the fraction: taps 1 2 1 over 4 on samples 10, 20, 31 give 81
            // / 4 = 20.
            out[x] = sum / n;
        }
    }
    return 0;
}
