// One sharpening curve of a stage: the gain-curve record expanded once into a 65536-entry table,
// with the coring level of the record kept beside it, then applied to a plane in place against
// a level plane.
#pragma once

#include "colour/qlApcParams.h"
#include "colour/qlColourStage.h"
#include "detail/qlDetailStage.h"

class qlApcCurveStep {
public:
    // Builds the table on first use (the coring level stays -1 until then). 3 without memory.
    int32_t Prepare(const qlApcGainCurve& record);
    // Shapes lines first ... last, columns first ... last of plane through the curve.
    int32_t Apply(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn, qlcImgData* plane,
                  qlcImgData* level, int32_t divisor, const qlcRawInfo* raw) const;

    // The curve step of the full-size sharpening front end: the curve at a word of the set on
    // columns F ... R' + 2 of a plane of the stage, against the brightness gain stage's level.
    int32_t RunOnPlane(const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                       int32_t first, int32_t last);

    const int32_t* Table() const { return m_table.get(); }
    int16_t Coring() const { return m_coring; }

private:
    qlTable<int32_t> m_table;
    int16_t m_coring = -1;
};

// The gain-curve record at a word of a sharpening parameter set.
qlApcGainCurve qlCurveRecordOf(const qlApcParamSet& set, int word);

// What a curve step of the full-size sharpening front end does, whatever its table: the set held
// (96 without one), the step's table prepared from the curve at a word of it, then the plane
// shaped in place over columns F ... R' + 2 against plane 1 of the brightness gain stage (96
// without one). Step has Prepare (record) and Apply as qlApcCurveStep has.
template <class Step>
int32_t qlRunCurveOnPlane(Step& step, const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                          int32_t divisor, int32_t first, int32_t last);
// The gain-curve record at a byte offset of the module table.
qlApcGainCurve qlCurveRecordAt(const qlcRawInfo* raw, int byteOffset);

template <class Step>
int32_t qlRunCurveOnPlane(Step& step, const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                          int32_t divisor, int32_t first, int32_t last)
{
    if (const int32_t s = qlHoldApcSet(set, stage.RawInfo()))
        return s;
    if (const int32_t s = step.Prepare(qlCurveRecordOf(*set, curveWord)))
        return s;
    qlcImgProc* gain = qlLastInputOfKind(stage, kKindY2BC_BcGain);
    if (!gain)
        return QL_RAW_BAD_SETTING;
    const qlEvenColumns c = qlEvenColumnsOf(stage.Layout());
    return step.Apply(first, last, c.F, c.R2 + 2, stage.Plane(plane), gain->Plane(1), divisor, stage.RawInfo());
}
