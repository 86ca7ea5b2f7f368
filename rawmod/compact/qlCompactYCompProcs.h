// The luminance compensation of this generation: the luminance divided by 8 (quantized to 8-bit
// steps for 8-bit output) and lowered where the colour differences exceed their thresholds, by
// two per-brightness tables built from the compensation record of the develop's colour effect,
// never below 0. Its modules differ in where the record's words come from, how the tables are
// scaled and which luminance is lowered.
#pragma once

#include "colour/qlColourStage.h"

namespace compact {

class qlCompactYCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;

    // plainValue other than 0: the luminance divided by 8 only. A difference's share is its table
    // entry times the difference divided by 2^shareShift, toward zero.
    qlCompactYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t plainValue,
                        int32_t outputSampleSize, int32_t shareShift);
    int32_t ProcessLines(int32_t first, int32_t last) override;

    // A table from start h, base u, range g, step t and shift n: u + ((t (i - h) / 16) >> n),
    // held in u ... u + g.
    static void MakeCompTable(int32_t h, int32_t u, int32_t g, int32_t t, int32_t n, int16_t table[kEntries]);
    const int16_t* TableA() const { return m_tableA.get(); }
    const int16_t* TableB() const { return m_tableB.get(); }

protected:
    // The word of the module's table at byteOffset.
    virtual int32_t RecordWord(uint32_t byteOffset) const = 0;
    // The table of a record's five words (start, base, range, step, shift); MakeCompTable's here.
    virtual void MakeTable(const int32_t words[5], int16_t table[kEntries]) const;
    // The stage whose luminance is lowered and its plane: the main luminance's plane 0 here.
    virtual qlcImgProc* LuminanceInput(const qlcDevelopParams& block, int* plane);

private:
    int32_t m_plainValue;
    int32_t m_outputSampleSize;
    int32_t m_shareShift;
    qlTable<int16_t> m_tableA;
    qlTable<int16_t> m_tableB;
};

}  // namespace compact
