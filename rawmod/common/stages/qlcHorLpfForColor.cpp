/*
 * Holds two row low-pass stages for colour planes. The first takes one plane from the matrix stage
 * and two from the chroma median and filters them with a fixed symmetric kernel of unit gain; the
 * second reuses the base class filter on two planes of the demosaicing stage and raises their
 * scale.
 */
#include "stages/qlcHorLpfForColor.h"

#include "qlRawModStatus.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kMatrixKind = 14;
constexpr int32_t kChromaMedianKind = 16;
constexpr int32_t kDemosaicKind = 2;
constexpr int kKernelWord = 4;

// Centre weight, then the weights of the pairs at distance 1, 2, 3 and 4; the sum is 128.
constexpr int32_t kLowpass7[5] = {32, 26, 16, 6, 0};
// The sum counts each pair twice: 28 + 2 * (21 + 18 + 7 + 4) = 128.
constexpr int32_t kLowpass9[5] = {28, 21, 18, 7, 4};

int32_t lowpass(const qlcImgLayout& layout, const int32_t (&k)[5], int32_t first, int32_t last, qlcImgProc* source,
                int32_t plane, qlcImgData* destination)
{
    if (!qlWorkRangeFits(layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = source->GetLineData(l, plane);
        int32_t* out = destination ? destination->GetLineData(l) : nullptr;
        if (!in || !out)
            return QL_RAW_MISSING;
        for (int32_t x = w.L; x <= w.R + 2; ++x) {
            // Four columns at each end are copied, for the seven-tap kernel too, since the loop
            // below reads x - 4 to x + 4 even where the outer weight is 0. The last filtered
            // column, R - 2, reads up to R + 2.
            if (x < w.L + 4 || x > w.R - 2) {
                out[x] = in[x];
                continue;
            }
            int32_t sum = k[0] * in[x];
            for (int d = 1; d <= 4; ++d)
                sum += k[d] * (in[x - d] + in[x + d]);
            // A lone sample of 128 among zeros comes out as 32, with 26, 16 and 6 beside it under
            // the seven-tap kernel. The division rounds towards zero, so a sum of -200 gives -1,
            // where a shift would give -2.
            out[x] = sum / 128;
        }
    }
    return 0;
}

}  // namespace

qlcHorLpfForColor::qlcHorLpfForColor(const char* name, qlcImgLayout layout) : qlcHorFilterProc(name, 9, layout, 4, 3)
{
    m_kind = kKind;
}

int32_t qlcHorLpfForColor::Lowpass7(qlcHorLpfForColor& stage, int32_t first, int32_t last, qlcImgProc* source,
                                    int32_t plane, qlcImgData* destination)
{
    return lowpass(stage.Layout(), kLowpass7, first, last, source, plane, destination);
}

int32_t qlcHorLpfForColor::Lowpass9(qlcHorLpfForColor& stage, int32_t first, int32_t last, qlcImgProc* source,
                                    int32_t plane, qlcImgData* destination)
{
    return lowpass(stage.Layout(), kLowpass9, first, last, source, plane, destination);
}

int32_t qlcHorLpfForColor::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* matrix = nullptr;
    qlcImgProc* median = nullptr;
    // The inputs are recognised by kind, so the order in which the two were added does not matter.
    for (int slot = 0; slot < 2; ++slot) {
        qlcImgProc* in = Input(slot);
        if (in && in->Kind() == kMatrixKind)
            matrix = in;
        else if (in && in->Kind() == kChromaMedianKind)
            median = in;
    }
    if (!matrix || !median)
        return QL_RAW_MISSING;
    // Any setting other than 0, and a missing one, selects seven taps; 0 selects nine.
    const auto run = qlStageSetting(*this, kKernelWord, 1) != 0 ? &Lowpass7 : &Lowpass9;
    if (const int32_t s = run(*this, first, last, matrix, 0, Plane(0)))
        return s;
    if (const int32_t s = run(*this, first, last, median, 0, Plane(1)))
        return s;
    return run(*this, first, last, median, 1, Plane(2));
}

qlcHorLpfForRGBtoYProc::qlcHorLpfForRGBtoYProc(const char* name, qlcImgLayout layout)
    : qlcHorFilterProc(name, 3, layout, 4, 2)
{
    m_kind = kKind;
}

int32_t qlcHorLpfForRGBtoYProc::ProcessLines(int32_t first, int32_t last)
{
    static constexpr int32_t kTaps[3] = {1, 2, 1};
    // With a normaliser of 1 the sum 1 + 2 + 1 is not divided out, so a flat 100 becomes 400. The
    // edge columns are multiplied by the same gain of 4.
    SetTaps(kTaps, 1);
    qlcImgProc* demosaic = FindInput(kDemosaicKind);
    if (!demosaic)
        return QL_RAW_BAD_SETTING;
    if (const int32_t s = FilterLines(demosaic, 0, Plane(0), first, last))
        return s;
    return FilterLines(demosaic, 3, Plane(1), first, last);
}
