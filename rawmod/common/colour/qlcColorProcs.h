// Colour processing: the luminance and the suppressed colour differences low-passed, turned into
// R, G, B, freed of their black offsets, passed through the tone curve (with the brightness up to
// a doubling), turned back into two colour differences and shaped by the colour style's chroma
// gain and the picture's hue mixing.
#pragma once

#include "colour/qlColourStage.h"
#include "colour/qlHorizontalLowPass.h"
#include "qlRawModStatus.h"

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

protected:
    // Every pass works on the three planes in place, column by column over the area:
    // pixel(p0, p1, p2, x) for each line first ... last.
    template <typename Pixel>
    int32_t ForEachPixel(int32_t first, int32_t last, Pixel pixel)
    {
        return ForEachLine(first, last, [&](int32_t* p0, int32_t* p1, int32_t* p2, int32_t left, int32_t right) {
            for (int32_t x = left; x <= right; ++x)
                pixel(p0, p1, p2, x);
        });
    }
    // The same a line at a time: line(p0, p1, p2, left, right).
    template <typename Line>
    int32_t ForEachLine(int32_t first, int32_t last, Line line)
    {
        for (int32_t l = first; l <= last; ++l) {
            int32_t* p0 = GetLineData(l, 0);
            int32_t* p1 = GetLineData(l, 1);
            int32_t* p2 = GetLineData(l, 2);
            if (!p0 || !p1 || !p2)
                return QL_RAW_MISSING;
            line(p0, p1, p2, m_layout.left, m_layout.right);
        }
        return 0;
    }

private:
    // The filter over the area's inner columns, the margins copied as they are.
    int32_t LowPassPlane(int32_t first, int32_t last, qlcImgData* source, qlcImgData* destination,
                         const qlHorLpfTaps& filter);

    qlTable<int32_t> m_tone;
    qlTable<int32_t> m_toneFolded;  // the tone road at one brightness, m_foldedExposure
    int32_t m_foldedExposure = 0;
    qlTable<int32_t> m_chromaGain;
};
