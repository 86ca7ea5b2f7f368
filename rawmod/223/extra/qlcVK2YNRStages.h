// The sparse sigma filter of the finished luminance: each sample becomes the mean of those of
// its twenty neighbours on a grid four samples apart whose luminance lies within a
// level-dependent threshold of it, or stays when fewer than two do. The vertical pass looks
// twelve lines up and down, the horizontal pass twelve columns to each side.
#pragma once

#include "colour/qlColourStage.h"
#include "extra/qlEC223ExtraStage.h"

namespace ec223 {

// The threshold table of a knee curve at a strength (1024 entries, 0 ... 8191).
void qlBuildSigmaThresholds(const qlKneeCurve& curve, int32_t strength, int32_t developVariant, int32_t* table);

class qlcVK2YNR_VProc : public qlEC223ExtraStage {
public:
    qlcVK2YNR_VProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 25, layout, sampleSize, 1, kKindVK2YNR_V)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlTable<int32_t> m_table;
};

class qlcVK2YNR_HProc : public qlEC223ExtraStage {
public:
    qlcVK2YNR_HProc(const char* name, qlcImgLayout layout, int32_t sampleSize)
        : qlEC223ExtraStage(name, 9, layout, sampleSize, 1, kKindVK2YNR_H)
    {
    }
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    qlTable<int32_t> m_table;
};

}  // namespace ec223
