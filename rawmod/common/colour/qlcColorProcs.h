// Colour processing: the luminance and the suppressed colour differences low-passed, turned into
// R, G, B, freed of their black offsets, passed through the tone curve (with the brightness up to
// a doubling), turned back into two colour differences and shaped by the colour style's chroma
// gain and the picture's hue mixing.
#pragma once

#include "colour/qlColourStage.h"

class qlcColorProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 15;
    static constexpr int kToneEntries = 0x4400;
    static constexpr int kChromaGainEntries = 256;

    qlcColorProcs(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // The chain's steps; a module of another generation has its own forms of some of them.
    int32_t LoadInputs(int32_t first, int32_t last);
    virtual int32_t YccToRgb(int32_t first, int32_t last);
    virtual int32_t SubtractOffsets(int32_t first, int32_t last);
    virtual int32_t ApplyToneCurve(int32_t first, int32_t last);
    virtual int32_t RgbToChroma(int32_t first, int32_t last);
    virtual int32_t ApplyChromaGain(int32_t first, int32_t last);
    int32_t HueCrossMix(int32_t first, int32_t last);

    int32_t HorLpf9(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination);
    int32_t HorLpf7(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination);
    int32_t CopyPlane(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination);

    int32_t MakeToneTable();
    int32_t MakeChromaGainTable();

    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    const int32_t* ToneTable() const { return m_tone.get(); }
    const int32_t* ChromaGainTable() const { return m_chromaGain.get(); }

    // The colour-style record of the settings (0 ... 15), or -1 for settings it does not know.
    static int32_t ColorStyleRecord(int32_t effect, int32_t saturation);

private:
    qlTable<int32_t> m_tone;
    qlTable<int32_t> m_chromaGain;
};
