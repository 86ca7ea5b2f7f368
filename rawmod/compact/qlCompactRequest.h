// The request set-up of the later compact generation: the body's defaults from the file when
// the caller gave no values, the request derived from the mode, and no check of the settings
// (the stages that read a setting refuse what they cannot use).
#pragma once

#include <stdint.h>

#include "develop/qlPlainRequest.h"
#include "qlCompactParams.h"
#include "qlDevelopSteps.h"
#include "module/qlcRawInfo.h"

// Where the modules of the generation differ: the detail switch (body word 8) a develop with
// the file's values starts with.
struct qlCompactRequestRules {
    int16_t detailFromFile;
};

// qlcRawInfo::SetDevelopRequest of the generation; always 0.
int32_t qlCompactSetDevelopRequest(const qlCompactRequestRules& rules, qlcRawInfo& raw, int32_t mode,
                                   qlcDevelopParams* block, qlcDevelopRequest* request, qllStream* out);

// The same as a develop step of a module with those rules.
template <const qlCompactRequestRules& Rules>
int32_t qlCompactSetDevelopRequestStep(qlcRawInfo& raw, int32_t mode, qlcDevelopParams* block,
                                       qlcDevelopRequest* request, qllStream* out)
{
    return qlCompactSetDevelopRequest(Rules, raw, mode, block, request, out);
}

// The develop steps of a module of the generation: the module's table check and white-balance
// preparation, the generation's block translation, request set-up and write-back, and the
// framework's geometry and lines.
template <const qlCompactRequestRules& Rules>
constexpr qlDevelopSteps qlCompactDevelopSteps(int32_t (*checkTable)(qlcRawInfo& raw),
                                               int32_t (*prepare)(qlcRawInfo& raw))
{
    qlDevelopSteps steps;
    steps.checkTable = checkTable;
    steps.takeParams = &qlCompactTakeParams;
    steps.setRequest = &qlCompactSetDevelopRequestStep<Rules>;
    steps.giveResult = &qlCompactGiveResult;
    steps.prepare = prepare;
    return steps;
}
