// The module's luminance stages: the summed sharpening detail weighted by brightness-dependent
// gains for either sign, the main luminance (the framework's, with this module's develop path),
// and the composition that scales the luminance to 13 bits and lowers it where the chroma is
// strong.
#pragma once

#include "colour/qlColourStage.h"
#include "colour/qlcYMainProcs.h"
#include "qlEC223DevelopElements.h"

namespace ec223 {

// A brightness gain curve in its element order.
struct qlcApcGainCurve {
    int32_t topMode, bottomMode, topStart, gainBase1, gainBase2, gainBase3, gainKnee2, gainKnee1, gainSlope2,
        gainSlope1, gainSlope3;
};

// Fills the 1024 entries from the curve on the scale w (256 = 1); 96 when a knee lies beyond the
// table (the table is left as it was).
int32_t qlMakeApcGainCurveTable(const qlcApcGainCurve& curve, int32_t w, uint16_t* table);

// Not the framework's sharpening gain: it sums the detail of the module's four aperture stages and
// weighs the sum by a positive and a negative brightness table.
class qlEC223FourBandYApcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 25;
    static constexpr int kEntries = 1024;
    qlEC223FourBandYApcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakePosGainTable();
    int32_t MakeNegGainTable();

private:
    int32_t MakeTable(qlTable<uint16_t>& table, int32_t at);
    int32_t m_option;  // kept as the graph passes it; no operation reads it
    qlTable<uint16_t> m_pos;
    qlTable<uint16_t> m_neg;
};

class qlEC223YMainProcs : public ::qlcYMainProcs {
public:
    using ::qlcYMainProcs::qlcYMainProcs;
    int32_t ProcessLines(int32_t first, int32_t last) override;

protected:
    bool ReducedPath() const override;
};

// Not the framework's composition: its curves come from the develop parameters, and its sources
// switch between the colour, Pony, jaggy and noise-reduction stages.
class qlEC223SourceChoiceYCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;
    qlEC223SourceChoiceYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int16_t plainLuminance);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t MakeCurves();
    int16_t m_plainLuminance;
    qlTable<int16_t> m_cb;
    qlTable<int16_t> m_cr;
};

}  // namespace ec223
