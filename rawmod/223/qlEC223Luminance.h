// The module's luminance stages: the summed sharpening detail weighted by brightness-dependent
// gains for either sign, the main luminance (the framework's, with this module's develop path),
// and the composition that scales the luminance to 13 bits and lowers it where the chroma is
// strong.
#pragma once

#include "colour/qlColourStage.h"
#include "colour/qlcYMainProcs.h"

namespace ec223 {

enum : int32_t {
    kYApcGainPos = 102,
    kYApcGainNeg = 113,
    kApcGainUnity = 124,
    kApcGainScaleParam = 125,
    kYCompCb = 438,
    kYCompCr = 444,
    kJaggyOn = 260,
    kPonyOn = 382,
};

// A brightness gain curve in its element order.
struct qlcApcGainCurve {
    int32_t topMode, bottomMode, topStart, gainBase1, gainBase2, gainBase3, gainKnee2, gainKnee1, gainSlope2,
        gainSlope1, gainSlope3;
};

// Fills the 1024 entries from the curve on the scale w (256 = 1); 96 when a knee lies beyond the
// table (the table is left as it was).
int32_t qlMakeApcGainCurveTable(const qlcApcGainCurve& curve, int32_t w, uint16_t* table);

class qlEC223YApcGainProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 25;
    static constexpr int kEntries = 1024;
    qlEC223YApcGainProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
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

class qlEC223YCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;
    qlEC223YCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int16_t plainLuminance);
    int32_t ProcessLines(int32_t first, int32_t last) override;

private:
    int32_t MakeCurves();
    int16_t m_plainLuminance;
    qlTable<int16_t> m_cb;
    qlTable<int16_t> m_cr;
};

}  // namespace ec223
