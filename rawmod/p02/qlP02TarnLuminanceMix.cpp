/*
 * Mixes green, red and blue into one luminance plane. On the full path SharpenGreen first writes a
 * sharpened green to plane 1 and a softer green to plane 0, and MixLuminance then replaces plane 0
 * with the weighted mix. On the reduced path green comes from the input stage, and plane 1 is left
 * unwritten. Plane 0 thus changes meaning between the two steps, which must run in this order on
 * the same lines.
 */
#include "qlP02TarnLuminanceMix.h"

#include "colour/qlColourStage.h"
#include "qlP02TarnAccess.h"
#include "qlRawModStatus.h"

namespace p02 {

namespace {

enum : int32_t { kHorFilterKind = 3, kAFilterKind = 73, kInterpolationKind = 62, kReducedBalanceKind = 46 };
enum : int { kWeightR = 23, kWeightG = 24, kWeightB = 25 };
constexpr int32_t kOffset = 932;
constexpr int32_t kAFilterGains = 28;  // kA, then kB; the sets of 0 and +1 follow 16 bytes apart

// The lowest input slot that holds the kind.
qlcImgProc* firstInputOfKind(const qlcImgProc& stage, int32_t kind)
{
    // With two inputs of the same kind the one in the lower slot is taken, unlike the last-of-kind
    // lookup used in SharpenGreen.
    for (int slot = 0; slot < qlcImgProc::kSlots; ++slot)
        if (qlcImgProc* in = stage.Input(slot); in && in->Kind() == kind)
            return in;
    return nullptr;
}

}  // namespace

qlcRamen2YMixProcsTarn::qlcRamen2YMixProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize)
    : qlcImgProc(name, 1, layout, sampleSize, 2)
{
    m_kind = kKind;
}

int32_t qlcRamen2YMixProcsTarn::ProcessLines(int32_t first, int32_t last)
{
    const bool reduced = qlReducedPath(m_raw);
    if (!reduced)
        if (const int32_t s = SharpenGreen(first, last))
            return s;
    return MixLuminance(first, last, reduced);
}

int32_t qlcRamen2YMixProcsTarn::SharpenGreen(int32_t first, int32_t last)
{
    qlcImgProc* filter = qlLastInputOfKind(*this, kHorFilterKind);
    qlcImgProc* afilter = qlLastInputOfKind(*this, kAFilterKind);
    if (!filter || !afilter)
        return QL_RAW_BAD_SETTING;
    int32_t at = 0;
    if (const int32_t s = qlTarnSetOffset(qlBodyOf(m_raw), kSharpnessSetting, kAFilterGains, 16, &at))
        return s;
    // Read as unsigned, so the gains are never negative.
    const int32_t kA = uint16_t(qlTarnWord(m_raw, at)), kB = uint16_t(qlTarnWord(m_raw, at + 2));
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* h = filter->GetLineData(l, 0);
        const int32_t* a = afilter->GetLineData(l, 0);
        int32_t* y = GetLineData(l, 0);
        int32_t* sharpened = GetLineData(l, 1);
        if (!h || !a || !y || !sharpened)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // With h = 1000, a = 16, kA = 12 and kB = 4, plane 1 gets 1000 + 24 = 1024 and plane 0
            // gets 1024 - 8 = 1016.
            sharpened[x] = h[x] + kA * a[x] / 8;
            y[x] = sharpened[x] - kB * a[x] / 8;
        }
    }
    return 0;
}

int32_t qlcRamen2YMixProcsTarn::MixLuminance(int32_t first, int32_t last, bool reduced)
{
    qlcImgProc* colour = firstInputOfKind(*this, reduced ? kReducedBalanceKind : kInterpolationKind);
    if (!colour)
        return reduced ? QL_RAW_MISSING : QL_RAW_BAD_SETTING;
    const int32_t wR = qlAwbWord(m_raw, kWeightR), wG = qlAwbWord(m_raw, kWeightG), wB = qlAwbWord(m_raw, kWeightB);
    // An odd word loses its last bit before the scaling: 5 gives 8 * 2 = 16.
    const int32_t o = 8 * (qlTarnWord(m_raw, kOffset) / 2);
    const int32_t L = m_layout.left, Rt = m_layout.right;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* R = colour->GetLineData(l, 0);
        const int32_t* B = colour->GetLineData(l, 3);
        int32_t* y = GetLineData(l, 0);
        // The full path takes green from plane 0, so SharpenGreen must have filled these lines
        // already.
        const int32_t* G = reduced ? colour->GetLineData(l, 4) : y;
        if (!R || !B || !G || !y)
            return QL_RAW_MISSING;
        // The full path's green is this plane itself, read at each column before it is overwritten.
        for (int32_t x = L; x <= Rt; ++x) {
            const int32_t g = G[x];
            int32_t v;
            // The border columns lack a neighbour, so the centre sample stands for the whole 1-2-1
            // sum of 4. On the reduced path green also needs the factor 4: with weights 64, 128
            // and 64 and all planes at 100, both this branch and the inner one give 400 before the
            // offset.
            if (x == L || x == Rt)
                v = reduced ? (wG * g + wR * R[x] + wB * B[x]) / 64 : (wG * g + 4 * wR * R[x] + 4 * wB * B[x]) / 256;
            else
                v = (wR * (R[x - 1] + 2 * R[x] + R[x + 1]) + (reduced ? 4 : 1) * wG * g +
                     wB * (B[x - 1] + 2 * B[x] + B[x + 1])) / 256;
            y[x] = v - o;
        }
    }
    return 0;
}

}  // namespace p02
