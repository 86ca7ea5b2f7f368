/*
 * Converts luminance and two colour differences to interleaved three-channel output, optionally
 * bent by tone curves. The first ProcessLines call settles the tone mode and has MakeToneLuts fill
 * four tables, one master and one per channel; later calls reuse them. Each sample passes through
 * its channel table first and the master table second, then is reduced to the output's sample
 * size.
 */
#include "qlP02TarnOutput.h"

#include <algorithm>

#include "qlRawModStatus.h"

namespace p02 {

namespace {

enum : int32_t { kColourKind = 66, kLuminanceKind = 71 };

}  // namespace

qlcYuv2RgbOutProcTarn::qlcYuv2RgbOutProcTarn(const char* name, qlcImgLayout layout, int32_t sampleSize,
                                             const qlcImgLayout* output)
    : qlcYuv2RgbOutProc(name, layout, sampleSize, output)
{
    m_kind = kKind;
}

// Entries hold half the output value, which the reader doubles again. An empty curve therefore
// becomes i >> 1, an identity except for the lowest bit: 1001 is stored as 500 and comes back as
// 1000.
int32_t qlcYuv2RgbOutProcTarn::MakeToneLuts(const qlcDevelopParams& block, uint16_t* const tables[kCurves])
{
    for (int k = 0; k < kCurves; ++k)
        if (block.curves[k].count != 0)
            MakeToneCurveLut(&block.curves[k], tables[k], kToneEntries - 1);
        else
            for (int32_t i = 0; i < kToneEntries; ++i)
                tables[k][i] = uint16_t(i >> 1);
    return 0;
}

int32_t qlcYuv2RgbOutProcTarn::ProcessLines(int32_t first, int32_t last)
{
    // The two inputs may sit in either slot, but there must be one of each kind.
    qlcImgProc* in[2] = {Input(0), Input(1)};
    for (qlcImgProc* s : in)
        if (!s || (s->Kind() != kColourKind && s->Kind() != kLuminanceKind))
            return QL_RAW_BAD_SETTING;
    if (in[0]->Kind() == in[1]->Kind())
        return QL_RAW_MISSING;
    qlcImgProc* luminance = in[0]->Kind() == kLuminanceKind ? in[0] : in[1];
    qlcImgProc* colour = in[0]->Kind() == kColourKind ? in[0] : in[1];
    const qlcDevelopParams block = qlBodyOf(m_raw);
    // -1 means not decided yet. One non-empty curve is enough for mode 1, unless skip is set.
    if (m_toneMode == -1) {
        bool curves = false;
        for (const qlDevT_ToneCurve& c : block.curves)
            curves = curves || c.count != 0;
        m_toneMode = curves && block.skip == 0 ? 1 : 0;
        if (m_toneMode == 1 && !(m_luts[0] && m_luts[1] && m_luts[2] && m_luts[3])) {
            for (qlTable<uint16_t>& t : m_luts)
                if (!qlAllocTable(t, kToneEntries))
                    return QL_RAW_NO_MEMORY;
            uint16_t* const tables[kCurves] = {m_luts[0].get(), m_luts[1].get(), m_luts[2].get(), m_luts[3].get()};
            if (MakeToneLuts(block, tables))
                return QL_RAW_BAD_SETTING;
        }
    }
    if (m_sampleSize != 1 && m_sampleSize != 2)
        return QL_RAW_UNSUPPORTED;
    const uint16_t* master = m_luts[0].get();
    const uint16_t* channel[3] = {m_luts[1].get(), m_luts[2].get(), m_luts[3].get()};
    for (int32_t l = first; l <= last; ++l) {
        const int32_t* y = luminance->GetLineData(l, 0);
        const int32_t* cr = colour->GetLineData(l, 1);
        const int32_t* cb = colour->GetLineData(l, 2);
        int32_t* out = GetLineData(l, 0);
        if (!y || !cr || !cb || !out)
            return QL_RAW_MISSING;
        for (int32_t x = m_layout.left; x <= m_layout.right; ++x) {
            // Three samples are written per column: column 10 fills 30 ... 32, so the width must
            // be at least 33.
            if (3 * x + 2 >= m_width)
                return QL_RAW_BAD_SETTING;
            // The factors are in units of 1/1024, so 1436 stands for about 1.402.
            const int64_t e = 1024 * int64_t(y[x]);
            const int64_t sums[3] = {e + 1436 * int64_t(cr[x]), e - 352 * int64_t(cb[x]) - 731 * int64_t(cr[x]),
                                     e + 1814 * int64_t(cb[x]) - cr[x]};
            for (int c = 0; c < 3; ++c) {
                int32_t v;
                if (m_toneMode == 0 && m_sampleSize == 1) {
                    // Full luminance 8191 gives 8191 * 1024 / 32768 = 255 after truncation.
                    v = int32_t(std::clamp<int64_t>(sums[c] / 32768, 0, 255));
                } else {
                    // The added 7 lets full luminance reach the top: 8191 * 8 + 7 = 65535.
                    v = int32_t(std::clamp<int64_t>(sums[c] / 128 + 7, 0, 65535));
                    // Values below 4 pass by both tables.
                    if (m_toneMode == 1 && v >= 4)
                        v = std::min(2 * int32_t(master[std::min(2 * int32_t(channel[c][v]), kToneEntries - 1)]), 65535);
                    // The tables work on the 16-bit range, so 8-bit output is cut down only after
                    // them.
                    if (m_toneMode == 1 && m_sampleSize == 1)
                        v >>= 8;
                }
                out[3 * x + c] = v;
            }
        }
    }
    return 0;
}

}  // namespace p02
