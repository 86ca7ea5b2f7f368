/*
 * Maps white-balance settings to light codes and uses that mapping as the gate in front of the
 * framework's preparation.
 */
#include "qlCompactWbSetting.h"

#include "qlRawModStatus.h"

bool qlCompactLightCodeOf(int32_t wbSetting, int32_t* lightCode)
{
    switch (wbSetting) {
    case -1:
    case 0:
        *lightCode = 0;
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        *lightCode = wbSetting;
        return true;
    case 6:
    case 15:
    case 16:
        *lightCode = 6;
        return true;
    case 14:
        *lightCode = 7;
        return true;
    default:
        // The caller's light code stays unwritten here, so it may be read only after true.
        return false;
    }
}

int32_t qlCompactPrepareDevelop(qlcRawInfo& raw)
{
    // Needed only for the call; the code itself is dropped.
    int32_t lightCode;
    if (!qlCompactLightCodeOf(raw.Block().wbSetting, &lightCode))
        return QL_RAW_BAD_SETTING;
    return raw.PrepareDevelop();
}
