/*
 * Decides whether a file's develop-information record fits a module, and XORs blocks with a key.
 * The fixed values are tested directly on the record's bytes through one bounds-checked reader.
 * When they all hold, either the profile's own acceptRecord gives the final answer or the sensor
 * fields are compared with the codec's.
 */
#include "module/qlCreationChecks.h"

#include <cstring>

#include "module/qlDevelopTable.h"
#include "bytes/qlByteOrder.h"

namespace {

// A value of the record, unsigned; false when it lies outside the record.
bool readValue(std::span<const uint8_t> record, size_t at, size_t width, uint32_t& value)
{
    if (at + width > record.size())
        return false;
    value = 0;
    if (width == 2) {
        uint16_t h;
        // Copied rather than cast, since the offset may not be aligned for the type.
        std::memcpy(&h, record.data() + at, 2);
        value = h;
    } else {
        std::memcpy(&value, record.data() + at, 4);
    }
    return true;
}

}  // namespace

bool qlFixedValueHolds(const qlFixedValue& v, std::span<const uint8_t> record)
{
    const size_t width = v.width == qlFixedValue::U16 ? 2 : 4;
    uint32_t value;
    // The slot is a byte offset and the index counts values of this width: slot 10, index 3 as U16
    // reads bytes 16 and 17.
    if (!readValue(record, size_t(v.slot) + width * size_t(v.index), width, value))
        return false;
    switch (v.rule) {
    case qlFixedValue::AtMost:
        return value <= v.expected;
    case qlFixedValue::OneOf:
        return value == v.expected || value == v.other;
    // Here expected is the offset of a 16-bit bound in the record, not a value. The sum is 64 bits
    // wide so that a value near 2^32 cannot wrap round and pass.
    case qlFixedValue::FitsIn: {
        uint32_t bound;
        return readValue(record, v.expected, 2, bound) && uint64_t(value) + v.other <= bound;
    }
    case qlFixedValue::Equal:
        break;
    }
    return value == v.expected;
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
    if (profile.acceptRecord)
        return profile.acceptRecord(record);
    if (std::memcmp(&info.sensor, &qlSensorOf(profile, *codec), sizeof info.sensor) != 0)
        return profile.foreignSensorStatus;
    return 0;
}

int32_t qlDescrambleBlock(uint32_t key, int32_t byteCount, void* block)
{
    auto* bytes = static_cast<uint8_t*>(block);
    // Bytes after the last whole word stay as they are: of 10 bytes, the first 8 change.
    for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
        qlStoreLE32(bytes + i, qlLoadLE32(bytes + i) ^ key);
    }
    return 0;
}
