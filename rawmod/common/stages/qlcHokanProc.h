// The main demosaicing stage of the full pipeline: a green at every site, R and B blended
// between horizontal and vertical estimates by the strength of the local direction, and the
// colour differences R - G and B - G with the green estimate that keeps them smallest.
#pragma once

#include <vector>

#include "stages/qlDirectionWeights.h"
#include "stages/qlcImgProc.h"

class qlcHokanProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 2;
    qlcHokanProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    int32_t MakeWeightTable();
    static int32_t ScaleByLevel(int32_t v, int32_t level) { return qlDirectionWeights::ScaleByLevel(v, level); }
    static int32_t SmallestMagnitude(int32_t a, int32_t b, int32_t c);

    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    qlcImgData* GetOutData3() const { return Plane(3); }
    qlcImgData* GetOutData4() const { return Plane(4); }
    qlcImgData* GetOutData5() const { return Plane(5); }
    qlcImgData* GetOutData6() const { return Plane(6); }
    int32_t* GetOutLine0(int32_t offset) { return GetLineData(offset, 0); }
    int32_t* GetOutLine1(int32_t offset) { return GetLineData(offset, 1); }
    int32_t* GetOutLine2(int32_t offset) { return GetLineData(offset, 2); }
    int32_t* GetOutLine3(int32_t offset) { return GetLineData(offset, 3); }
    int32_t* GetOutLine4(int32_t offset) { return GetLineData(offset, 4); }

private:
    int32_t InterpolateVertical(int32_t l);
    void SmoothRBHorizontal(int32_t l);
    void InterpolateRBHorizontal(int32_t l);
    void InterpolateHorizontal(int32_t l);
    int32_t BlendRB(int32_t l);
    int32_t MakeColorDiff(int32_t l);

    qlDirectionWeights m_weights;
    std::vector<int32_t> m_scratch;  // a row before an in-place pass
};
