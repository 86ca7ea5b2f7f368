#include "detail/qlDetailGainTable.h"

#include <algorithm>
#include <cstring>

#include "colour/qlApcParams.h"
#include "qlRawModStatus.h"

int32_t qlMakeDetailGainTable(qlTable<uint16_t>& table, const qlBrightnessGainRecord& record, const qlcRawInfo* raw)
{
    if (!qlAllocTable(table, QL_BRIGHTNESS_GAIN_ENTRIES))
        return QL_RAW_NO_MEMORY;
    if (!qlSelectApcParams(raw))
        return QL_RAW_BAD_SETTING;
    int32_t amount = 256;
    int32_t status = 0;
    if (record.fixedAmount != 1) {
        amount = record.initialAmount;
        int32_t second = 0;
        status = qlTableSharpnessAmount(&amount, &second, raw);
        amount += qlDetailAmountBoost(raw);
    }
    if (const int32_t s = qlFillBrightnessGainTable(record, amount, table.get()))
        return s;
    return status;
}

qlBrightnessGainRecord qlGainRecordAt(const qlcRawInfo* raw, int byteOffset)
{
    qlBrightnessGainRecord record{};
    if (raw && byteOffset >= 0 && byteOffset + int(sizeof record) <= QL_DEVELOP_TABLE_BYTES)
        std::memcpy(&record, reinterpret_cast<const uint8_t*>(raw->context.developTable) + byteOffset, sizeof record);
    return record;
}

int32_t qlBrightnessIndex(const int32_t* y, int32_t x, int32_t L, int32_t R, double f)
{
    double v;
    if (x <= L + 1 || x >= R - 1)
        v = y[x] * f;
    else
        v = (double(y[x - 2]) + y[x + 2] + 2.0 * (double(y[x - 1]) + y[x] + y[x + 1])) * f * 0.125;
    return int32_t(std::clamp(v, 0.0, double(QL_BRIGHTNESS_GAIN_ENTRIES - 1)));
}
