// The colour passes: the four whole-panorama tables that spread a grid corner's colour
// disagreement over its images, and the brightness re-render.
#include <cmath>
#include <vector>

#include "composition/CMergeAll.h"
#include "records/CParamBox.h"
#include "manager/CStitchManager.h"
#include "dib/CDib.h"
#include "geometry/CTwoPointList.h"
#include "registration/CColorAdjust.h"

namespace {

using Table = std::vector<unsigned char>;

// Channel 0 is bits 16 to 23, channel 1 bits 8 to 15 and channel 2 the low byte: 0x102030 with k =
// 1 shifts by 8 and gives 0x20. The colour tables keep the same order, with channel k starting at
// entry 256 * k.
int Channel(int packed, int k) { return (packed >> (16 - 8 * k)) & 0xff; }

// Inverse of Channel for three values. Each one is clamped to 0..255 first, since an out-of-range
// value would spill into its neighbour's bits.
int Pack(const int* channels)
{
    auto byte = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return byte(channels[0]) << 16 | byte(channels[1]) << 8 | byte(channels[2]);
}

// The tone curve through (0, 0), (128, f) and (255, 255) applied after a composition of
// tables: out[k][v] = tone(outer[k][inner[k][v]]) (inner may be null).
Table ToneOf(const unsigned char* outer, const unsigned char* inner, const unsigned char* innermost,
             double f)
{
    // Solves y = a * x * x + b * x for the two outer points; the divisor is 128 * 127 * 255. With
    // f = 128, a is 0 and b is 1, so the curve changes nothing.
    const double a = (32640.0 - 255.0 * f) / 4145280.0;
    const double b = (65025.0 * f - 4177920.0) / 4145280.0;
    unsigned char tone[256];
    for (int x = 0; x < 256; ++x) {
        // A strong drift bends the parabola past the byte range; it is held inside.
        const double y = std::trunc(a * x * x + b * x);
        tone[x] = static_cast<unsigned char>(y < 0 ? 0 : y > 255 ? 255 : y);
    }
    Table out(COLOR_TABLE_BYTES);
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) {
            int value = v;
            // Lookups run from innermost to outer, and the tone comes last. Each table is indexed
            // by the previous one's output, so swapping two of them changes the result.
            if (innermost)
                value = innermost[256 * k + value];
            if (inner)
                value = inner[256 * k + value];
            value = outer[256 * k + value];
            out[size_t(256 * k + v)] = tone[value];
        }
    return out;
}

}  // namespace

// Colours reach the corner by two paths: from the left image through tL, and from the record
// through tR and then tU. The disagreement between the two is shared out over the four images, one
// whole table each. If a neighbour or a needed table is missing, nothing is changed.
void CStitchManager::OptimizeColor(CParamBox* record)
{
    if (!record)
        return;
    const CPoint at = record->m_ptArrange;
    CParamBox* upperLeft = RecordAt(at.x - 1, at.y - 1);
    CParamBox* upper = RecordAt(at.x, at.y - 1);
    CParamBox* left = RecordAt(at.x - 1, at.y);
    if (!upperLeft || !upper || !left)
        return;
    const unsigned char* tUL = upperLeft->m_ppLcColorTable[0];
    const unsigned char* tU = upper->m_ppLcColorTable[0];
    // MergeSequential registers an inner image against the one above in slot 1, but a first-column
    // image in slot 0. This picks the left image's upward link in both cases.
    const unsigned char* tL =
        left->m_ppLcColorTable[1] ? left->m_ppLcColorTable[1] : left->m_ppLcColorTable[0];
    const unsigned char* tR = record->m_ppLcColorTable[1];
    if (!tUL || !tU || !tL || !tR)
        return;

    // Sums how far three table results for mid-grey 128 in channel 1 drift from 128. Results 134,
    // 131 and 137 give m = 18 and f = 122, so the tone curve pulls the middle down by the mean
    // drift.
    const int m = tU[256 + 128] + tL[256 + 128] + tU[256 + tR[256 + 128]] - 384;
    const double f = 128 - m / 3.0;

    CTwoPointList q[4];
    if (const CTwoPointList* samples = record->m_ppColorPntList[0]) {
        for (POSITION pos = samples->GetHeadPosition(); pos;) {
            const CTwoPoint<int>* sample = samples->NextRecord(pos);
            int first[4][3], second[4][3];
            for (int k = 0; k < 3; ++k) {
                const int B = tL[256 * k + Channel(sample->m_nColorFst, k)];
                const int A = tU[256 * k + tR[256 * k + Channel(sample->m_nColorSnd, k)]];
                // E is a quarter of the gap, so the lists start from different points between B
                // and A. With B = 100 and A = 120, E is 5 and the pairs are (120, 120), (115,
                // 120), (105, 100) and (110, 120).
                const double E = (A - B) * 0.25;
                first[0][k] = A;
                second[0][k] = A;
                first[1][k] = int(B + 3 * E);
                second[1][k] = A;
                first[2][k] = int(B + E);
                second[2][k] = B;
                first[3][k] = int(B + 2 * E);
                second[3][k] = A;
            }
            for (int i = 0; i < 4; ++i) {
                auto* pair = new CTwoPoint<int>;
                pair->m_nColorFst = Pack(first[i]);
                pair->m_nColorSnd = Pack(second[i]);
                q[i].AddTail(pair);
            }
        }
    }

    // One fitter and one buffer serve all four fits. Each list must be set before its
    // GetColorTable call, and each result used before the next fit overwrites fitted.
    CColorAdjust fitter(&q[0]);
    unsigned char fitted[COLOR_TABLE_BYTES];
    fitter.GetColorTable(fitted, nullptr, 0.0);
    Table table = ToneOf(fitted, tUL, nullptr, f);
    upperLeft->SetWlColorTable(table.data(), 2);  // its right-bottom corner

    fitter.SetColorList(&q[1]);
    fitter.GetColorTable(fitted, nullptr, 0.0);
    table = ToneOf(fitted, tU, nullptr, f);
    upper->SetWlColorTable(table.data(), 1);  // its left-bottom corner

    fitter.SetColorList(&q[2]);
    fitter.GetColorTable(fitted, nullptr, 0.0);
    table = ToneOf(fitted, tL, nullptr, f);
    left->SetWlColorTable(table.data(), 3);  // its right-top corner

    fitter.SetColorList(&q[3]);
    fitter.GetColorTable(fitted, nullptr, 0.0);
    // The record needs both tables, tR and then tU, to match the path by which A was computed.
    table = ToneOf(fitted, tU, tR, f);
    record->SetWlColorTable(table.data(), 0);  // its left-top corner
}

// Renders into the slot that is not current, so the shown panorama survives a failure. A current
// panorama must exist, because its placement and view angle are handed to the composer.
int CStitchManager::AdjustBrightness(unsigned long* outDib, const signed char& onOff,
                                     QLPROC_PROGRESS_CALLBACK callback)
{
    if (!m_ppParamBox || !outDib || m_nCurDib < 0 || !m_ppMergeDib[m_nCurDib])
        return QLPROC_ERR_ARGUMENT;
    m_chAdjust = onOff;
    // The two slots alternate: current 0 renders into 1, and current 1 into 0.
    const int target = (m_nCurDib + 1) % 2;
    CDib* renderer = SlotRenderer(target, m_wMapping);
    if (!renderer)
        return QLPROC_ERR_MEMORY;
    const CDib* current = m_ppMergeDib[m_nCurDib];

    CMergeAll composer(m_ppParamBox, renderer, m_dwHorNoOfImg, m_dwVerNoOfImg,
                       m_wShootingMode, m_wMapping, m_wMergeDir, &m_dbFocalLength, m_chAdjust,
                       CSize(0, 0), &m_state);
    const int last = Count() - 1;
    const unsigned short start = 0, span = 100;
    const int code = composer.GetAdjustBrightnessImg(last, m_sizeOrg, current->m_rectPlace,
                                                     current->m_rectViewAngle, callback,
                                                     start, span, m_chAdjust);
    if (code != QLPROC_OK) {
        // Only the new slot is released; m_nCurDib still names the old panorama.
        FreeDib(target);
        return code;
    }
    *outDib = renderer->m_hDib;
    m_nCurDib = target;
    return QLPROC_OK;
}
