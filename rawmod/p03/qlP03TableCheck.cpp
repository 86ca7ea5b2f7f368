/*
 * Prepares the two tables a develop works from and decides whether the file's table is supported.
 * Both go into the object's state, where the file's copy is patched and compared, and the context
 * then receives a blend of them. The develop steps take this check by address. A refusal does not
 * stop the copying, so state and context are filled unless memory runs out.
 */
#include "qlP03TableCheck.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qlCompactDevelopTables.h"
#include "qlRawModStatus.h"

namespace p03 {

using namespace compact;

namespace {

// Words the version-2 cameras write otherwise; the stages read these values.
struct TableWordAt {
    uint32_t byteOffset;
    int16_t value;
};
constexpr TableWordAt kVersion2Patch[] = {{3196, 0}, {3556, -10}, {4014, 3}, {4022, 0}};

uint16_t wordAt(const uint8_t* table, uint32_t byteOffset)
{
    return uint16_t(table[byteOffset] | table[byteOffset + 1] << 8);
}

void putWord(uint8_t* table, uint32_t byteOffset, int16_t value)
{
    table[byteOffset] = uint8_t(uint16_t(value));
    table[byteOffset + 1] = uint8_t(uint16_t(value) >> 8);
}

// An existing state is reused. It must be a qlCompactState, because the cast does not check it.
qlCompactState* stateOf(qlcRawInfo& raw)
{
    if (!raw.moduleState)
        raw.moduleState.reset(new (std::nothrow) qlCompactState);
    return static_cast<qlCompactState*>(raw.moduleState.get());
}

}  // namespace

int32_t qlCheckDevelopTable(qlcRawInfo& raw)
{
    static_assert(int(kBuiltInTableBytes) <= int(QL_DEVELOP_TABLE_BYTES), "the context holds the built-in table");
    qlCompactState* state = stateOf(raw);
    if (!state)
        return QL_RAW_NO_MEMORY;
    qlMakeDevelopTable(state->builtInTable);
    uint8_t* active = state->activeTable;
    std::memset(active, 0, kCameraTableBytes);
    const uint32_t at = raw.context.profile->developInfo->developTable.offset;
    // With only 100 bytes left after the offset, 100 are copied and the rest of the table keeps
    // its zeros.
    if (raw.record.size() > at)
        std::memcpy(active, raw.record.data() + at, std::min<size_t>(kCameraTableBytes, raw.record.size() - at));
    const uint16_t id = wordAt(active, 0), version = wordAt(active, 2), word3 = wordAt(active, 6);
    int32_t status = 0;
    if (id != kCameraTableId && id != kOtherCameraTableId) {
        status = QL_RAW_UNSUPPORTED;
    } else {
        // The patch applies to both accepted ids and changes the active copy, not the record.
        if (version == 2)
            for (const TableWordAt& p : kVersion2Patch)
                putWord(active, p.byteOffset, p.value);
        if (id == kCameraTableId && version == kCameraTableVersion && word3 == kTableWord3) {
            uint8_t own[kCameraTableBytes];
            qlMakeCompareTable(own);
            std::memset(active + kFreeAreaOffset, 0, kFreeAreaBytes);
            if (std::memcmp(active, own, kCameraTableBytes) != 0)
                status = QL_RAW_UNSUPPORTED;
        }
    }
    // The built-in table goes first, so that past the shared layout its words remain.
    std::memcpy(raw.context.developTable, state->builtInTable, kBuiltInTableBytes);
    std::memcpy(raw.context.developTable, active, kSharedLayoutBytes);
    return status;
}

}  // namespace p03
