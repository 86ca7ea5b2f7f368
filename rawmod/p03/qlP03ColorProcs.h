// The colour processing of this generation: the framework's chain with five steps of its own
// (the conversion to R, G, B with the luminance weights on a scale of 1024, the black offsets and
// the tone curve from the camera table, the return to colour differences with the colour
// record's blue gain, the chroma gain table from the colour record). The chain's last step, the
// colour differences' gains by sign, is the framework's, on the colour result of the module's
// white-balance library.
#pragma once

#include "colour/qlcColorProcs.h"

namespace p03 {

class qlP03ColorProcs : public qlcColorProcs {
public:
    using qlcColorProcs::qlcColorProcs;

    int32_t YccToRgb(int32_t first, int32_t last) override;
    int32_t SubtractOffsets(int32_t first, int32_t last) override;
    int32_t ApplyToneCurve(int32_t first, int32_t last) override;
    int32_t RgbToChroma(int32_t first, int32_t last) override;
    int32_t ApplyChromaGain(int32_t first, int32_t last) override;
    int32_t MakeToneTable();
    int32_t MakeChromaGainTable();

    const int32_t* ToneTable() const { return m_tone.get(); }
    const int32_t* ChromaGainTable() const { return m_gain.get(); }
    // The byte offset in the camera table of the colour record of a colour-effect setting and
    // custom step; 0 for a setting or step the table has no record for.
    static uint32_t ColourRecordOffset(int32_t effect, int32_t step);

private:
    template <class Pixel>
    int32_t eachPixel(int32_t first, int32_t last, Pixel pixel);

    qlTable<int32_t> m_tone;
    qlTable<int32_t> m_gain;
};

}  // namespace p03
