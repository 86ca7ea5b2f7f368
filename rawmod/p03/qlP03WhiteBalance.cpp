/*
 * Refuses a setting that has no light code; the code itself is not used here.
 */
#include "qlP03WhiteBalance.h"

#include "qlCompactWbSetting.h"
#include "qlRawModStatus.h"

namespace p03 {

int32_t qlPrepareDevelop(qlcRawInfo& raw)
{
    int32_t lightCode;
    if (!qlCompactLightCodeOf(raw.Block().wbSetting, &lightCode))
        return QL_RAW_BAD_SETTING;
    return raw.PrepareDevelop();
}

}  // namespace p03
