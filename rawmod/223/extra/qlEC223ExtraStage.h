// What the module's own detectors, noise reductions and wide chroma filters share: their develop
// values, the input of a kind that a later slot overrides, the computed area and the colour of a
// mosaic sample (green where absolute line plus column offset from the area's left is odd).
#pragma once

#include <stdint.h>

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraKinds.h"
#include "extra/qlEC223ExtraParams.h"
#include "qlEC223KernelStage.h"
#include "qlRawModStatus.h"
#include "stages/qlcImgProc.h"

namespace ec223 {

class qlEC223ExtraStage : public qlcImgProc {
public:
    qlEC223ExtraStage(const char* name, int32_t window, qlcImgLayout layout, int32_t sampleSize, int32_t planes,
                      int32_t kind)
        : qlcImgProc(name, window, layout, sampleSize, planes)
    {
        m_kind = kind;
    }
    void SetParams(const qlEC223ExtraParams& params) { m_params = params; }
    const qlEC223ExtraParams& Params() const { return m_params; }

protected:
    qlcImgProc* LastInput(int32_t kind) const { return qlLastInputOfKind(*this, kind); }
    // The input of slot 0 when it is of that kind.
    qlcImgProc* SlotZero(int32_t kind) const
    {
        qlcImgProc* in = Input(0);
        return in && in->Kind() == kind ? in : nullptr;
    }
    int32_t L() const { return m_layout.left; }
    int32_t R() const { return m_layout.right; }
    bool IsGreen(int32_t offset, int32_t x) const { return ((m_currentLine + offset + (x - L())) & 1) != 0; }
    bool EvenLine(int32_t offset) const { return ((m_currentLine + offset) & 1) == 0; }
    // Whether columns L - before ... R + after lie inside the planes, with a non-empty area.
    bool AreaFits(int32_t before, int32_t after) const
    {
        return L() <= R() && L() - before >= 0 && R() + after < int32_t(m_layout.width);
    }
    // Line offset of a plane of an input, or null.
    static const int32_t* LineOf(qlcImgProc* in, int32_t offset, int plane)
    {
        return in ? in->GetLineData(offset, plane) : nullptr;
    }

    qlEC223ExtraParams m_params{};
};

// Lines offset - N / 2 ... offset + N / 2 of a plane of an input; false when the input or one of
// the lines is missing.
template <int N>
bool qlLinesOf(qlcImgProc* in, int32_t offset, int plane, const int32_t* (&rows)[N])
{
    for (int j = 0; j < N; ++j)
        if (!in || !(rows[j] = in->GetLineData(offset + j - N / 2, plane)))
            return false;
    return true;
}

// The 3 x 3 maximum of plane 0 of an input, the area's edge columns taking only the two columns
// inside it: how the detectors widen a measure over its neighbours.
class qlEC223MaximumStage : public qlEC223ExtraStage {
public:
    qlEC223MaximumStage(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t kind, int32_t inputKind)
        : qlEC223ExtraStage(name, 3, layout, sampleSize, 1, kind), m_inputKind(inputKind)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t m_inputKind;
};

// The maximum stage of one kind over the measure of another.
template <int32_t KindId, int32_t InputKindId>
class qlEC223MaximumOf : public qlEC223MaximumStage {
public:
    qlEC223MaximumOf(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223MaximumStage(name, layout, sampleSize, KindId, InputKindId)
    {
    }
};

}  // namespace ec223
