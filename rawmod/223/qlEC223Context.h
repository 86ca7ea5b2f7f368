// What an EC223 RAW object keeps beside the framework's fields: the develop context of the
// current develop (its kind, request, parameter blocks and computed parameters), what the last
// completed reduced develop was, and the region that guards the decoded plane while a develop
// runs.
#pragma once

#include <stdint.h>

#include <memory>
#include <mutex>

#include "module/qlcRawInfo.h"
#include "qlEC223ColourParams.h"
#include "qlEC223Develop.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223DevelopParams.h"
#include "qlEC223UserParams.h"

namespace ec223 {

struct qlEC223Context : qlModuleState {
    int32_t developKind = 0;
    int16_t developCompleted = 0;
    int16_t fullSizeDevelop = 0;
    int16_t reducedDevelop = 0;
    uint8_t params[QL_EC223_PARAMS_BYTES] = {};
    qlEC223UserParams userParams{};
    qlDevT_Dimension request{};
    int32_t cachedKind = 0;
    qlEC223UserParams cachedUserParams{};
    qlDevT_Dimension cachedRequest{};
    qlParamSource paramSource{};
    int32_t developParams[QL_EC223_DEVELOP_PARAMS] = {};
    int32_t developParams2[QL_EC223_COLOUR_PARAMS] = {};
    // Guards the cache holder while a develop runs; present from the set-up to the end.
    std::unique_ptr<std::mutex> developRegion;
};

// The module's develop information as the RAW object keeps it (its own copy, which the base pass
// writes into).
inline qlVK2developInfo& qlInfoOf(qlcRawInfo& raw)
{
    return *reinterpret_cast<qlVK2developInfo*>(raw.record.data());
}

// The context of the RAW object, made on its first develop; null without memory.
qlEC223Context* qlContextOf(qlcRawInfo& raw);

}  // namespace ec223
