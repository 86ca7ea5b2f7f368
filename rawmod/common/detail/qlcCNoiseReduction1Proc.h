// First chroma noise reduction: each pair of colour differences replaced by that of a randomly
// chosen similar sample of its 17 x 17 neighbourhood, as far as the local detail allows, which
// breaks blotchy colour noise into fine grain while edges keep their colour.
#pragma once

#include "colour/qlColourStage.h"
#include "detail/qlChromaNoiseDraws.h"
#include "detail/qlNoiseReductionRow.h"

class qlcCNoiseReduction1Proc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 52;
    static constexpr int32_t kWindow = 17;
    qlcCNoiseReduction1Proc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // A start draws its whole window from one seed, the pulls after it one line each: the
    // window's lines, and what is made of them downstream, settle after a window and one line.
    int32_t LinesToSettle() const override { return WindowLines() + 1; }
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }

private:
    int32_t RowOfDevelop(qlNoiseReductionRow* row) const;
    int32_t DetailMaximum(int32_t first, int32_t last);
    int32_t NeighbourPass(int32_t first, int32_t last);

    qlChromaNoiseDraws m_draws;
};
