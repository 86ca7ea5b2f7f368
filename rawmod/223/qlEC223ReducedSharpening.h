// The sharpening of the module's reduced-size develops: a brightness-dependent coring level from
// the white-balanced green, and a Laplacian detail of the green cored with that level and
// weighted by the local brightness, which the main luminance adds.
#pragma once

#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "qlEC223ApcGain.h"

namespace ec223 {

// The reduced path's brightness gain is the framework's stage; only its table comes from the
// module's computed develop parameters instead of a sharpening set.
class qlEC223PreY2BC_BcGainProcs : public ::qlcPreY2BC_BcGainProcs {
public:
    using ::qlcPreY2BC_BcGainProcs::qlcPreY2BC_BcGainProcs;
    using ::qlcPreY2BC_BcGainProcs::MakeGainTable;
    // Builds the table anew from the develop parameters; 0 or 3.
    int32_t MakeGainTable();

protected:
    int32_t HoldGainTable() override { return Table() ? 0 : MakeGainTable(); }
};

// Not the framework's reduced sharpening: the detail is cored through the wide gain table and
// weighted by brightness tables computed from the develop parameters.
class qlEC223CoredPreAPCProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 47;
    qlEC223CoredPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    // The luminance gain table: the main path's positive sharpening gain curve.
    int32_t MakeLumaGainTable(qlTable<uint16_t>& table);

private:
    qlApcGainTable m_coring;
    qlTable<uint16_t> m_luma[2];
};

}  // namespace ec223
