// Luminance compensation: the main (or noise-reduced) luminance brought from the 16-bit to the
// 13-bit scale and lowered where a colour difference is strongly positive.
#pragma once

#include "colour/qlColourStage.h"

class qlcYCompProcs : public qlcImgProc {
public:
    static constexpr int32_t kKind = 51;
    static constexpr int kEntries = 256;
    qlcYCompProcs(const char* name, qlcImgLayout layout, int32_t sampleSize, int32_t option);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    qlcImgData* GetOutData1() const { return Plane(1); }
    const int16_t* TableCb() const { return m_t1.get(); }
    const int16_t* TableCr() const { return m_t2.get(); }

    // The byte offset of the compensation record of the settings, 0 for the all-zero record of
    // effects 4 and 5, or -1 for settings it does not know.
    static int32_t RecordOffset(int32_t effect, int32_t subSetting);
    // A threshold code: 32 x code, except that code 3 gives 128.
    static int32_t Threshold(uint16_t code);

private:
    qlTable<int16_t> m_t1;
    qlTable<int16_t> m_t2;
    int32_t m_option;
};
