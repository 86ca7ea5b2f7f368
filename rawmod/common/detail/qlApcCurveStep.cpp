/*
 * Expands a gain-curve record into a table and shapes planes through it. Prepare has to succeed
 * before Apply, which uses the table and coring level without checking them; RunOnPlane keeps that
 * order through the shared template. Once prepared, a step keeps its first curve and ignores later
 * records.
 */
#include "detail/qlApcCurveStep.h"

#include <cstring>

#include "detail/qlDetailStage.h"
#include "qlRawModStatus.h"

int32_t qlApcCurveStep::Prepare(const qlApcGainCurve& record)
{
    // The table is tested too, since the coring level is set before the allocation. A record whose
    // own coring is -1 is expanded again on each call.
    if (m_table && m_coring != -1)
        return 0;
    m_coring = record.coring;
    if (!qlAllocTable(m_table, QL_APC_CURVE_ENTRIES))
        return QL_RAW_NO_MEMORY;
    // A record whose breaks lie past the table leaves the rest of it zero, which maps any
    // detail there to none; the develop goes on.
    qlMakeApcGainCurve(&record, m_table.get(), QL_APC_CURVE_ENTRIES);
    return 0;
}

int32_t qlApcCurveStep::Apply(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                              qlcImgData* plane, qlcImgData* level, int32_t divisor, const qlcRawInfo* raw) const
{
    return qlApplyApcGainCurve(firstLine, lastLine, firstColumn, lastColumn, m_table.get(), plane, plane, level,
                               divisor, m_coring, raw);
}

qlApcGainCurve qlCurveRecordOf(const qlApcParamSet& set, int word)
{
    qlApcGainCurve record;
    std::memcpy(&record, set.words + word, sizeof record);
    return record;
}

qlApcGainCurve qlCurveRecordAt(const qlcRawInfo* raw, int byteOffset)
{
    // Stays all zero without raw information or when the record would not lie wholly inside the
    // table.
    qlApcGainCurve record{};
    if (raw && byteOffset >= 0 && byteOffset + int(sizeof record) <= QL_DEVELOP_TABLE_BYTES)
        std::memcpy(&record, reinterpret_cast<const uint8_t*>(raw->context.developTable) + byteOffset, sizeof record);
    return record;
}

int32_t qlApcCurveStep::RunOnPlane(const qlcImgProc& stage, const qlApcParamSet*& set, int curveWord, int plane,
                                   int32_t first, int32_t last)
{
    return qlRunCurveOnPlane(*this, stage, set, curveWord, plane, 1, first, last);
}
