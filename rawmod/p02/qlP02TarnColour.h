// The colour end of the module's own stage family: the matrix's luminance and the suppressed
// colour differences low-passed, turned into R, G, B, freed of a black level of 256, bent by the
// tone table of the develop's tone setting, and turned back into Cr and Cb under the chroma gain
// table of its colour setting and the white balance's colour crossing. The tables' curves come
// from the file's tuning.
#pragma once

#include "colour/qlcColorProcs.h"

namespace p02 {

class qlcColorProcsTarn : public qlcColorProcs {
public:
    static constexpr int32_t kKind = 66;
    static constexpr int32_t kToneEntries = 8704;
    static constexpr int32_t kChromaGainEntries = 256;

    qlcColorProcsTarn(const char* name, qlcImgLayout layout, int32_t sampleSize);
    // 96 without the matrix or the suppression, for a setting outside -1 ... 1 or a chroma gain
    // curve it cannot use; 3 without memory for a table.
    int32_t ProcessLines(int32_t first, int32_t last) override;

    int32_t MakeToneTable();
    int32_t MakeChromaGainTable();
    const int32_t* ToneTable() const { return m_tone.get(); }
    const int32_t* ChromaGainTable() const { return m_chromaGain.get(); }

private:
    int32_t LoadPlanes(int32_t first, int32_t last, qlcImgProc& matrix, qlcImgProc& chroma);
    int32_t ToChroma(int32_t first, int32_t last, bool neutral);

    qlTable<int32_t> m_tone;
    qlTable<int32_t> m_chromaGain;
};

}  // namespace p02
