// The sharpening of the module's reduced-size develops: a brightness-dependent coring level from
// the white-balanced green, and a Laplacian detail of the green cored with that level and
// weighted by the local brightness, which the main luminance adds.
#pragma once

#include "qlEC223ApcGain.h"

namespace ec223 {

class qlEC223PreY2BC_BcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 48;
    static constexpr int kEntries = 1024;
    qlEC223PreY2BC_BcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeGainTable();
    const int16_t* GainTable() const { return m_table.get(); }

private:
    qlTable<int16_t> m_table;
};

class qlEC223PreAPCProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 47;
    qlEC223PreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The luminance gain table: the main path's positive sharpening gain curve.
    int32_t MakeLumaGainTable(qlTable<uint16_t>& table);

private:
    qlApcGainTable m_coring;
    qlTable<uint16_t> m_luma[2];
};

}  // namespace ec223
