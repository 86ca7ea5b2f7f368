// The reduced-size path as this module has it: its white balance counts gains in 1/256 and
// limits nothing, and its sharpening signal is the green Laplacian through a response curve of
// the file's tuning, chosen by the develop's sharpness.
#pragma once

#include <stdint.h>

#include <memory>

#include "detail/qlcPreWB_MakeRGBGOGProcs.h"
#include "detail/qlcPreY2BC_BcGainProcs.h"
#include "stages/qlcCashImgProc.h"

namespace p02 {

// Below full scale it samples by its own samplers (qlP02Samplers.h), reading no column outside
// the sensor area's columns but those of the last blocks behind it.
class qlcPreMabikiProcs : public ::qlcPreMabikiProcs {
public:
    using ::qlcPreMabikiProcs::qlcPreMabikiProcs;
    int32_t ProcessLines(int32_t first, int32_t last) override;
};

class qlcPreWB_MakeRGBGOGProcs : public ::qlcPreWB_MakeRGBGOGProcs {
public:
    using ::qlcPreWB_MakeRGBGOGProcs::qlcPreWB_MakeRGBGOGProcs;
    // A cache sample times its gain (1/256, the product in 32 bits) and the factor, on the
    // pedestal of 512, truncated toward zero and not limited.
    static int32_t Balanced(uint16_t sample, int32_t gain, double factor);

protected:
    int32_t Balance(uint16_t sample, int32_t gain, double factor) const override;
};

// The brightness gain takes the develop table's sharpening set and amount of the develop's
// sharpness setting (qlP02TarnGainTable.h).
class qlcPreY2BC_BcGainProcs : public ::qlcPreY2BC_BcGainProcs {
public:
    using ::qlcPreY2BC_BcGainProcs::qlcPreY2BC_BcGainProcs;
    int32_t MakeGainTable(int16_t* table, const qlBrightnessGainCurve& record) const override;

protected:
    const qlApcParamSet* SelectSet() const override;
};

// The response curve of one sharpness setting: two breaks (in units of four table entries),
// three slope codes and three levels.
struct qlPreApcCurve {
    int16_t break1, break2;
    int16_t slope[3];
    int16_t level[3];
};

class qlcPreAPCProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 47;
    static constexpr int32_t kTableEntries = 8192;

    qlcPreAPCProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // The magnitudes of the curve for Laplacian values 0 ... 8191 divided by the divisor.
    static int32_t MakeResponseTable(const qlPreApcCurve& curve, int16_t* table);
    // Each sample v of the source plane's columns first ... last on the lines becomes the table
    // value of |v| / divisor (the last entry beyond it) with the sign of v, in the destination.
    static int32_t ApplyResponseTable(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                      const int16_t* table, qlcImgData* source, qlcImgData* destination,
                                      int32_t divisor);
    const int16_t* ResponseTable() const { return m_table.get(); }

private:
    int32_t ShapeDetail(int32_t first, int32_t last);
    std::unique_ptr<int16_t[]> m_table;
};

}  // namespace p02
