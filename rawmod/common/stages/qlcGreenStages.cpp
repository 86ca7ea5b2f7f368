/*
 * Makes green planes from a mosaic plane in input slot 0: by a five-tap filter along the line, by
 * a 1-2-1 filter along the line, or by a seven-tap filter down the columns. Each stage checks its
 * input and settings before it writes a line, and tells from the absolute line, m_currentLine + l,
 * which columns hold green. The two horizontal filters give twice the green level, before the
 * second one's gain.
 */
#include "stages/qlcGreenStages.h"

#include <algorithm>

#include "qlRawModStatus.h"
#include "stages/qlAFilterLines.h"
#include "stages/qlStageConventions.h"

namespace {

constexpr int32_t kWhiteBalanceKind = 30;
constexpr int kHorizontalKernelWord = 34;

struct GreenKernel5 {
    int32_t k0, k1, k2;
};

// The five-tap kernels (k0 k1 k2 k1 k0) by the value of the table word.
bool horizontalKernel(uint16_t choice, GreenKernel5* k)
{
    static constexpr uint16_t kUnsmoothed[] = {24, 33, 42, 55, 98, 111, 116, 125, 128};
    // Green sites weigh k2 + 2 * k0 and the others 2 * k1, 8 in both cases for either kernel.
    // After the shift by 2 a flat green of 100 thus gives 200 at every column; a new kernel must
    // keep both sums equal or the plane shows a column pattern.
    if (choice == 817) {
        *k = {1, 4, 6};
        return true;
    }
    for (uint16_t v : kUnsmoothed)
        if (v == choice) {
            *k = {0, 4, 8};
            // Here a green site gives twice its own sample and another site the plain sum of its
            // two neighbours.
            return true;
        }
    // An unlisted value makes ProcessLines fail with QL_RAW_BAD_SETTING.
    return false;
}

struct VerticalKernel {
    int16_t setting;
    int32_t k[4];  // k0 k1 k2 k3 of k0 k1 k2 k3 k2 k1 k0, summing to 32
};

// In every row k3 + 2 * k1 and 2 * (k0 + k2) are both 16, so rows of the centre's parity and rows
// of the other parity weigh the same. For setting 8 that is 20 - 4 and 2 * (1 + 7).
constexpr VerticalKernel kVerticalKernels[] = {
    {8, {1, -2, 7, 20}},  {9, {2, -2, 6, 20}},  {10, {1, -4, 7, 24}}, {15, {2, -5, 6, 26}},
    {24, {0, -2, 8, 20}}, {26, {0, -4, 8, 24}}, {28, {0, 0, 8, 16}},  {58, {0, 2, 8, 12}},
};

// The mosaic input of a green stage: slot 0, of the white-balance kind.
qlcImgProc* mosaicInput(const qlcImgProc& stage)
{
    qlcImgProc* in = stage.Input(0);
    return in && in->Kind() == kWhiteBalanceKind ? in : nullptr;
}

bool isGreenSite(bool rLine, int32_t x)
{
    // R lines have green in odd columns, the others in even ones.
    return rLine ? (x & 1) == 1 : (x & 1) == 0;
}

}  // namespace

qlcAFilterHokanHorProc::qlcAFilterHokanHorProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcAFilterHokanHorProc::ProcessLines(int32_t first, int32_t last)
{
    qlcImgProc* src = Input(0);
    if (!src || src->Kind() != MosaicKind())
        return QL_RAW_BAD_SETTING;
    uint16_t choice = 0;
    if (const int32_t s = KernelChoice(&choice))
        return s;
    GreenKernel5 k{};
    if (!horizontalKernel(choice, &k) || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    const int32_t L = w.L, R = w.R;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = src->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!in || !out)
            return QL_RAW_MISSING;
        const bool rLine = qlIsRLine(m_currentLine + l);
        // L and R are even, so the parity of each edge column is known. A neighbour outside L ...
        // R + 3 is replaced by its mirror image, hence the factor 2: on an R line column L takes L
        // + 1 twice. These cases must come before the general ones, which would read past the
        // range.
        for (int32_t x = L; x <= R + 3; ++x) {
            int32_t v;
            if (rLine && x == L)
                v = (2 * in[L + 1] * k.k1) >> 2;
            else if (rLine && x == L + 1)
                v = (k.k2 * in[L + 1] + 2 * in[L + 3] * k.k0) >> 2;
            else if (rLine && x == R + 3)
                v = (k.k2 * in[R + 3] + 2 * in[R + 1] * k.k0) >> 2;
            else if (!rLine && x == L)
                v = (k.k2 * in[L] + 2 * in[L + 2] * k.k0) >> 2;
            else if (!rLine && x == R + 2)
                v = (k.k2 * in[R + 2] + 2 * in[R] * k.k0) >> 2;
            else if (!rLine && x == R + 3)
                v = (2 * in[R + 2] * k.k1) >> 2;
            else if (isGreenSite(rLine, x))
                v = (k.k2 * in[x] + (in[x - 2] + in[x + 2]) * k.k0) >> 2;
            else
                v = ((in[x - 1] + in[x + 1]) * k.k1) >> 2;
            out[x] = v;
        }
    }
    return 0;
}

int32_t qlcAFilterHokanHorProc::MosaicKind() const
{
    return kWhiteBalanceKind;
}

// The fallback 817 selects the kernel 1 4 6 4 1.
int32_t qlcAFilterHokanHorProc::KernelChoice(uint16_t* choice) const
{
    *choice = qlStageSetting(*this, kHorizontalKernelWord, 817);
    return 0;
}

qlcHpaiNotch::qlcHpaiNotch(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 1)
{
    m_kind = kKind;
}

int32_t qlcHpaiNotch::ProcessLines(int32_t first, int32_t last)
{
    // A pair of neighbours weighs 1, the own sample 2.
    qlcImgProc* src = mosaicInput(*this);
    if (!src || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* in = src->GetLineData(l, 0);
        int32_t* out = GetLineData(l, 0);
        if (!in || !out)
            return QL_RAW_MISSING;
        const bool rLine = qlIsRLine(m_currentLine + l);
        const int32_t gain = OutputGain();
        for (int32_t x = w.L; x <= w.R + 3; ++x) {
            // A green site needs no neighbour, so only the two edge columns that lack green need
            // mirroring.
            if (isGreenSite(rLine, x))
                out[x] = 2 * in[x];
            else if (rLine && x == w.L)
                out[x] = 2 * in[w.L + 1];
            else if (!rLine && x == w.R + 3)
                out[x] = 2 * in[w.R + 2];
            else
                out[x] = in[x - 1] + in[x + 1];
            // The gain comes last and scales both kinds of site alike: neighbours 100 and 110 give
            // 210 times the gain.
            out[x] *= gain;
        }
    }
    return 0;
}

qlcVerLpfForAFilterProc::qlcVerLpfForAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcVerLpfForAFilterProc(name, layout, sampleSize, kKind, 35, 28)
{
}

// The window of 7 covers the three lines above and three below that the kernel reaches.
qlcVerLpfForAFilterProc::qlcVerLpfForAFilterProc(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                                 int32_t kind, int settingWord, int16_t referenceSetting)
    : qlcImgProc(name, 7, layout, sampleSize, 1), m_settingWord(settingWord), m_referenceSetting(referenceSetting)
{
    m_kind = kind;
}

int32_t qlcVerLpfForAFilterProc::ProcessLines(int32_t first, int32_t last)
{
    int16_t setting = 0;
    if (const int32_t s = KernelSetting(&setting))
        return s;
    // Stays null for a setting outside the table, which is refused below.
    const VerticalKernel* kernel = nullptr;
    for (const VerticalKernel& k : kVerticalKernels)
        if (k.setting == setting)
            kernel = &k;
    qlcImgProc* src = Input(0);
    if (!kernel || !qlWorkRangeFits(m_layout))
        return QL_RAW_BAD_SETTING;
    if (!src)
        return QL_RAW_MISSING;
    const int32_t* k = kernel->k;
    const qlWorkRange w = qlWorkRangeOf(m_layout);
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* row[7];
        // All seven rows must be there, even for kernels whose outer taps are 0.
        for (int j = 0; j < 7; ++j)
            if (!(row[j] = src->GetLineData(l - 3 + j, 0)))
                return QL_RAW_MISSING;
        qlAFilterVerticalLine line{{}, k, qlIsRLine(m_currentLine + l), GetLineData(l, 0)};
        std::copy(row, row + 7, line.rows);
        qlAFilterVertical(line, w.L, w.R);
    }
    return 0;
}

// The reference passes through uint16_t and back, so the result compares directly with the signed
// settings of the kernel table.
int32_t qlcVerLpfForAFilterProc::KernelSetting(int16_t* setting) const
{
    *setting = int16_t(qlStageSetting(*this, m_settingWord, uint16_t(m_referenceSetting)));
    return 0;
}

// The same filter steered by table word 36; its reference 58 selects the taps 0 2 8 12 8 2 0.
qlcVerLpfForAFilterProc2::qlcVerLpfForAFilterProc2(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcVerLpfForAFilterProc(name, layout, sampleSize, kKind, 36, 58)
{
}
