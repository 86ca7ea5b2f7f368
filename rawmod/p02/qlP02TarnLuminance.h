// The final luminance of the module's own stage family: the mixed luminance plus a
// brightness-dependent share of the sharpening detail (negative detail cut by the undershoot
// factor), scaled to 13 bits, bent by the tone table of the develop's tone setting and lowered
// where Cr or Cb lies above a threshold. The tables come from the file's tuning.
#pragma once

#include "colour/qlColourStage.h"

namespace p02 {

class qlcYMainProcsTarn : public qlcImgProc {
public:
    static constexpr int32_t kKind = 71;
    static constexpr int32_t kGainEntries = 1024;
    static constexpr int32_t kToneEntries = 8192;

    // A non-zero option makes the tone table the identity and leaves out the chroma reduction.
    qlcYMainProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    // 96 for a setting outside -1 ... 1, a code outside its table or a missing input; 3 without
    // memory for a table.
    int32_t ProcessLines(int32_t first, int32_t last) override;

    int32_t MakeApcGainTable();
    int32_t MakeToneTable();
    int32_t AddDetail(int32_t first, int32_t last);
    int32_t ApplyToneTable(int32_t first, int32_t last);
    int32_t ReduceByChroma(int32_t first, int32_t last);
    const uint16_t* GainTable() const { return m_gain.get(); }
    const uint16_t* ToneTable() const { return m_tone.get(); }

private:
    int16_t m_option;
    qlTable<uint16_t> m_gain;
    qlTable<uint16_t> m_tone;
};

}  // namespace p02
