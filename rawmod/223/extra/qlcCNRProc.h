// Chroma noise reduction: along the line, the mean of the unfiltered colour differences of the
// neighbours within eleven columns that resemble the centre replaces the median-filtered ones
// wherever these differ from it by less than a level-dependent threshold.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

class qlcCNRProc : public qlEC223ExtraStage {
public:
    static constexpr int32_t kEntries = 65536;
    static constexpr int32_t kReach = 11;
    qlcCNRProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 1, layout, sampleSize, 2, kKindCNR)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The threshold at level index k, once a call built the table.
    int32_t Threshold(int32_t k) const { return m_table ? m_table[k] : 0; }

private:
    void BuildTable();
    qlTable<int32_t> m_table;
};

}  // namespace ec223
