#include "qlP04DevelopSteps.h"

#include "qlCompactParams.h"
#include "qlCompactRequest.h"
#include "qlCompactWbSetting.h"
#include "qlP04DevelopTables.h"
#include "qlRawModStatus.h"

namespace p04 {

namespace {

// A develop with the file's values starts with the luminance detail chain linked.
constexpr qlCompactRequestRules kRequestRules = {1};

// The module has no white-balance library yet: a develop takes the gains its caller gives,
// after the setting has been checked as the library would check it.
int32_t prepareDevelop(qlcRawInfo& raw)
{
    int32_t lightCode;
    if (!qlCompactLightCodeOf(raw.Block().wbSetting, &lightCode))
        return QL_RAW_BAD_SETTING;
    return raw.PrepareDevelop();
}

}  // namespace

const qlDevelopSteps kDevelopSteps = qlCompactDevelopSteps<kRequestRules>(&qlCheckDevelopTable, &prepareDevelop);

}  // namespace p04
