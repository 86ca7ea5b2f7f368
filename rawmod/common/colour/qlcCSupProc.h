// Chroma suppression: the two colour differences scaled down where colour is unreliable (dark,
// near saturation, one channel far above another), by the smallest factor of five tables, and by
// a gain chosen by the sign of each difference.
#pragma once

#include "colour/qlColourStage.h"

// The lines of the highlight and dark tables, from the curve type, the knee and the slope codes.
struct qlCSupCurveParams {
    double darkSlope, darkIntercept;
    uint16_t kneePosition;
    double kneeLevel;
    double slope1, intercept1;
    double slope2, intercept2;
    int32_t secondBreak;
    int32_t valueAtBreak;
    double slope3, intercept3;
};

class qlcCSupProc : public qlcImgProc {
public:
    static constexpr int32_t kKind = 13;
    static constexpr int kEntries = 1024;
    enum Table { GreenOverRed, RedOverGreen, GreenOverBlue, Highlight, Dark, kTables };

    qlcCSupProc(const char* name, qlcImgLayout layout);
    int32_t ProcessLines(int32_t first, int32_t last) override;
    int32_t MakeTables(uint16_t kneeCode, uint16_t kneeLevel, uint16_t secondBreak);
    static int32_t GetCurveParams(uint16_t curveType, uint16_t kneeCode, uint16_t kneeLevel, uint16_t slopeCode1,
                                  uint16_t slopeCode2, uint16_t secondBreak, uint16_t kneeSwitch, uint16_t slopeCode3,
                                  qlCSupCurveParams* out);
    int32_t MakeRampTable(int32_t which, int16_t firstBreak, int16_t level, int16_t slope1, int16_t slope2,
                          int16_t secondBreak, int16_t slope3);
    static int32_t MinChannelLevel(int32_t* out, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                   int32_t g);

    qlcImgData* GetOutData0() const { return Plane(0); }
    qlcImgData* GetOutData1() const { return Plane(1); }
    qlcImgData* GetOutData2() const { return Plane(2); }
    const int32_t* TableOf(Table t) const { return m_tables[t].get(); }

private:
    // The largest factor of the tables: 127, or 128 for codecs whose factor 128 passes a
    // difference unchanged.
    int32_t FactorLimit() const;

    qlTable<int32_t> m_tables[kTables];
};
