// The colour matrix: demosaiced red, two greens and blue become luminance and the red and blue
// differences, with the picture's coefficients (or the standard or luminance-only ones), and an
// optional colour-space conversion folded into the coefficients.
#pragma once

#include "colour/qlColourStage.h"

class qlcMatrixProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 14;
    static constexpr int kWords = 12;
    qlcMatrixProc(const char* name, qlcImgLayout layout, int32_t sampleSize);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t ApplyMatrix(int32_t first, int32_t last);
    qlcImgData* GetOutData0() const { return Plane(0); }
    int32_t* GetOutLine1(int32_t offset) { return GetLineData(offset, 1); }
    int32_t* GetOutLine2(int32_t offset) { return GetLineData(offset, 2); }
    // The block in use, null before the first line.
    const int16_t* Coefficients() const { return m_block.get(); }

    // Row r of T applied to the rows (red difference, luminance, blue difference) of the block.
    static void ConvertColourSpace(int16_t block[kWords]);

protected:
    // The block of colour effect 4 (luminance only): the framework's constants, or a module's
    // own from its tables.
    virtual void LuminanceOnlyBlock(int16_t out[kWords]) const;

private:
    int32_t BuildBlock(const qlcDevelopParams& block);
    qlTable<int16_t> m_block;
};
