// The interpolation of the reduced-size path: from the raw samples of the source reader, four
// smoothed full planes R, G1, G2 and B at 4x for the decimation stage.
#pragma once

#include <vector>

#include "stages/qlcImgProc.h"

class qlcPreHokanVHProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 44;
    qlcPreHokanVHProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    qlcImgData* GetOutData3() const { return Plane(3); }

private:
    int32_t InterpolateVertical(int32_t first, int32_t last);
    void InterpolateHorizontal(int32_t first, int32_t last);
    std::vector<int32_t> m_previous;  // the row before the in-place pass
};
