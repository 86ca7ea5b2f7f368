/*
 * Adds one sharpening signal to the mixed luminance and clamps the result. ProcessLines picks the
 * source from the develop settings: skip wins over detail, detail 1 takes the detail stage, and
 * any other value takes one of two sharpening stages. The three helpers differ only in the stage
 * and plane they pass to Sum, which does the arithmetic.
 */
#include "colour/qlcYMainProcs.h"

#include <algorithm>

#include "qlRawModStatus.h"

namespace {

enum : int32_t { kMix = 34, kDetail = 41, kReducedSharpening = 47, kSharpeningGain = 25 };

}  // namespace

qlcYMainProcs::qlcYMainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option)
    : qlcImgProc(name, 1, layout, sampleSize, 2), m_option(option)
{
    m_kind = kKind;
}

int32_t qlcYMainProcs::ProcessLines(int32_t first, int32_t last)
{
    const qlcDevelopParams block = qlBodyOf(m_raw);
    if (block.skip != 0)
        return CopyLuminance(first, last);
    if (block.detail == 1)
        return AddDetailSignal(first, last);
    return AddSharpeningSignal(first, last);
}

int32_t qlcYMainProcs::Sum(int32_t first, int32_t last, qlcImgProc* added, int addedPlane)
{
    qlcImgProc* mix = qlLastInputOfKind(*this, kMix);
    if (!mix)
        return QL_RAW_BAD_SETTING;
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* m = mix->GetLineData(l, 0);
        const int32_t* d = added ? added->GetLineData(l, addedPlane) : nullptr;
        int32_t* out = GetLineData(l, 0);
        if (!m || !out || (added && !d))
            return QL_RAW_MISSING;
        // The mask is applied to the signal before the 64-bit sum and rounds it down: under ~255 a
        // signal of 300 adds 256 and one of -1 subtracts 256. A mix of 65000 plus 1000 ends at
        // 65535.
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x)
            out[x] = int32_t(std::clamp<int64_t>(int64_t(m[x]) + (d ? d[x] & m_signalMask : 0), 0, 65535));
    }
    return 0;
}

int32_t qlcYMainProcs::CopyLuminance(int32_t first, int32_t last)
{
    return Sum(first, last, nullptr, 0);
}

int32_t qlcYMainProcs::AddDetailSignal(int32_t first, int32_t last)
{
    qlcImgProc* detail = qlLastInputOfKind(*this, kDetail);
    if (!detail)
        return QL_RAW_BAD_SETTING;
    return Sum(first, last, detail, 0);
}

int32_t qlcYMainProcs::AddSharpeningSignal(int32_t first, int32_t last)
{
    const bool reduced = ReducedPath();
    qlcImgProc* sharpening = qlLastInputOfKind(*this, reduced ? kReducedSharpening : kSharpeningGain);
    if (!sharpening)
        return QL_RAW_BAD_SETTING;
    return Sum(first, last, sharpening, 1);
}
