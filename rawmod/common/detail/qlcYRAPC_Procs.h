// First stage of the luminance detail chain: a 3 x 3 binomial low-pass of the source luminance
// (the pre-mix luminance at full size, the white-balanced red on the reduced-size path).
#pragma once

#include <vector>

#include "colour/qlColourStage.h"

class qlcYRAPC_Procs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 39;
    qlcYRAPC_Procs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData0() const { return Plane(0); }

private:
    std::vector<int32_t> m_before;
};
