// The 16-bit sharpening curve of the later compact generation: a three-segment curve of 16384
// entries (breaks in units of 32 entries) that a detail magnitude, less its coring term, looks
// up; and the step of a sharpening stage that builds it once and shapes a plane through it.
#pragma once

#include <stdint.h>

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"

enum { QL_APC_CURVE16_ENTRIES = 16384 };

// Fills table[0 ... count-1]; 96 (nothing written) when a break lies beyond count. The segment
// sums wrap at 16 bits.
int32_t qlMakeApcGainCurve16(const qlApcGainCurve* curve, int16_t* table, int32_t count);

// destination[x] = sign(v) x table[clamp(min(|v|, 16383 or 16384) - coring x level[x] / 8)] with
// v = source[x] / (divisor / 2), over lines first ... last and columns firstColumn ... lastColumn
// (inclusive). Source and destination may be one plane. 0; 98 for a line a plane lacks. Eight
// columns at a time where the processor has AVX2.
int32_t qlApplyApcGainCurve16(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                              const int16_t* table, qlcImgData* source, qlcImgData* destination, qlcImgData* level,
                              int32_t divisor, int16_t coring);
// The same one column at a time whatever the processor: the wide loop's plain twin.
int32_t qlApplyApcGainCurve16Plain(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                                   const int16_t* table, qlcImgData* source, qlcImgData* destination,
                                   qlcImgData* level, int32_t divisor, int16_t coring);

// The same two under the names the reference pair has, told apart by the 16-bit table (the
// application's first argument is not read).
inline int32_t qlMakeApcGainCurve(const qlApcGainCurve& curve, int16_t* table, int32_t count)
{
    return qlMakeApcGainCurve16(&curve, table, count);
}
inline int32_t qlApplyApcGainCurve(int32_t, int32_t firstLine, int32_t lastLine, int32_t firstColumn,
                                   int32_t lastColumn, const int16_t* table, qlcImgData* source,
                                   qlcImgData* destination, qlcImgData* level, int32_t divisor, int16_t coring)
{
    return qlApplyApcGainCurve16(firstLine, lastLine, firstColumn, lastColumn, table, source, destination, level,
                                 divisor, coring);
}

class qlApcCurveStep16 {
public:
    // Builds the table on first use, with the record's coring level. 3 without memory. A record
    // whose breaks lie beyond the table leaves it zero, which maps every detail to none.
    // Where the develop's codec reports a refused curve (raw may be null), the refusal is the result.
    int32_t Prepare(const qlApcGainCurve& record, const qlcRawInfo* raw = nullptr);
    // Shapes lines first ... last, columns first ... last of plane through the curve (the RAW
    // object is not read: the 16-bit curve takes no sharpness factor).
    int32_t Apply(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn, qlcImgData* plane,
                  qlcImgData* level, int32_t divisor, const qlcRawInfo* raw) const;

    // The curve at a word of the stage's set on plane of the stage, columns F ... R' + 2 in
    // place, against plane 1 of the brightness gain stage (96 without one, or without a set).
    int32_t RunOnPlane(const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane, int32_t divisor,
                       int32_t first, int32_t last);

    const int16_t* Table() const { return m_table.get(); }
    int16_t Coring() const { return m_coring; }

private:
    qlTable<int16_t> m_table;
    int16_t m_coring = -1;
};
