// The white-balance preparation of a develop: the decoded plane, its black level and block
// integration once per prepared period, then the settings, the gains and the colour result.
#include <cstring>
#include <memory>

#include "colour/qlStandardColourResult.h"
#include "develop/qlWhiteBalanceLibrary.h"
#include "memory/qlHandleMemory.h"
#include "module/qlcRawInfo.h"
#include "qlRawModStatus.h"

namespace {

struct BlockFree {
    void operator()(void* p) const { qlFreeMem(p); }
};

// Without a white-balance library the plane is still decoded and the object prepared, but only
// gains the caller gave can be used, with the standard colour result.
int32_t prepareWithoutLibrary(qlcRawInfo& raw)
{
    if (raw.prepared == 0) {
        int32_t status = 0;
        if (!raw.GetPlaneStream(&status))
            return status;
        raw.prepared = 1;
    }
    if (raw.Block().wbGiven != 1)
        return QL_RAW_UNSUPPORTED;
    qlStandardColourResult(raw, raw.wbResult);
    return 0;
}

int32_t gainsOf(const qlcDevelopParams& block, int32_t gains[4])
{
    std::memcpy(gains, reinterpret_cast<const uint8_t*>(&block) + offsetof(qlcDevelopParams, wbGains),
                4 * sizeof(int32_t));
    return 0;
}

}  // namespace

int32_t qlcRawInfo::PrepareDevelop()
{
    return CalcWhiteBalance();
}

int32_t qlcRawInfo::CalcWhiteBalance()
{
    const qlWhiteBalanceLibrary* wb = context.profile ? context.profile->whiteBalance : nullptr;
    if (!wb)
        return prepareWithoutLibrary(*this);
    std::unique_ptr<void, BlockFree> state(qlAllocBlock(wb->stateBytes));
    if (!state)
        return QL_RAW_NO_MEMORY;
    void* st = state.get();
    qlcDevelopParams& block = Block();
    const int32_t setting = block.wbSetting;
    qlAwbGeometry geometry{};
    if (const int32_t s = wb->setupGeometry(st, &info, &geometry))
        return s;
    if (prepared == 0) {
        int32_t status = 0;
        qllStream* plane = GetPlaneStream(&status);
        if (!plane)
            return status;
        if (const int32_t s = wb->measureBlackLevel(st, &geometry, &info, plane, blackSums, blackCounts))
            return s;
        if (const int32_t s = wb->setParameters(st, &info, blackSums, blackCounts, setting))
            return s;
        if (const int32_t s =
                wb->integrateBlocks(st, &geometry, &info, plane, blackSums, blackCounts, setting, wbWork.data()))
            return s;
        if (const int32_t s = wb->subtractBlackLevel(st, &geometry, &info, plane, blackSums, blackCounts))
            return s;
    }
    prepared = 1;
    if (const int32_t s = wb->setParameters(st, &info, blackSums, blackCounts, setting))
        return s;
    if (const int32_t s = wb->setWbMode(st, setting))
        return s;
    if (const int32_t s = wb->setMatrixOption(st, block.matrixOption - 1))
        return s;
    if (block.wbGiven == 0) {
        int32_t status = 0;
        qllStream* plane = GetPlaneStream(&status);
        if (!plane)
            return status;
        int16_t result[9] = {};  // the flag and the four 32-bit gains, as the block holds them
        std::memcpy(result, reinterpret_cast<const uint8_t*>(&block) + QL_WB_RESULT_OFFSET, QL_WB_RESULT_BYTES);
        if (const int32_t s = wb->evaluate(st, plane, &geometry, &info, result, parameterBody, wbWork.data()))
            return s;
        std::memcpy(reinterpret_cast<uint8_t*>(&block) + QL_WB_RESULT_OFFSET, result, QL_WB_RESULT_BYTES);
    }
    int32_t gains[4];
    gainsOf(block, gains);
    // A library without a colour result of its own develops with the standard one.
    if (!wb->colourResult)
        qlStandardColourResult(*this, wbResult);
    else if (const int32_t s = wb->colourResult(st, gains, wbResult))
        return s;
    return wb->release(st);
}
