#include "module/qlCreationChecks.h"

#include <cstring>

#include "module/qlDevelopTable.h"

bool qlFixedValueHolds(const qlFixedValue& v, std::span<const uint8_t> record)
{
    const size_t width = v.width == qlFixedValue::U16 ? 2 : 4;
    if (size_t(v.slot) + width * (size_t(v.index) + 1) > record.size())
        return false;
    const uint8_t* slot = record.data() + v.slot;
    uint32_t value = 0;
    if (v.width == qlFixedValue::U16) {
        uint16_t h;
        std::memcpy(&h, slot + 2 * v.index, 2);
        value = h;
    } else {
        std::memcpy(&value, slot + 4 * v.index, 4);
    }
    return v.rule == qlFixedValue::AtMost ? value <= v.expected : value == v.expected;
}

int32_t qlCheckDevelopInfo(const qlRawModProfile& profile, const qlDevelopInfo& info, std::span<const uint8_t> record)
{
    const qlRawModCodec* codec = qlCodecOf(profile, info.codecId);
    if (!codec || codec->tableId == 0)
        return QL_RAW_UNSUPPORTED;
    for (std::span<const qlFixedValue> values : {profile.fixedValues, codec->fixedValues})
        for (const qlFixedValue& v : values)
            if (!qlFixedValueHolds(v, record))
                return QL_RAW_FIXED_VALUE_DIFFERS;
    if (std::memcmp(&info.sensor, &qlSensorOf(profile, *codec), sizeof info.sensor) != 0)
        return profile.foreignSensorStatus;
    return 0;
}

int32_t qlDescrambleBlock(uint32_t key, int32_t byteCount, void* block)
{
    auto* bytes = static_cast<uint8_t*>(block);
    for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
        const uint32_t word = (uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                               uint32_t(bytes[i + 3]) << 24) ^ key;
        bytes[i] = uint8_t(word);
        bytes[i + 1] = uint8_t(word >> 8);
        bytes[i + 2] = uint8_t(word >> 16);
        bytes[i + 3] = uint8_t(word >> 24);
    }
    return 0;
}
