// The store between the evaluation and the playback interface: the gain set and the colour
// parameters that were decided on.
#include "awb/WbCtrl.h"

#include <algorithm>

int WbCtrl::SetGains(void (*)(void*), void*, int, int, uint16_t g0, uint16_t g1, uint16_t g2, uint16_t g3)
{
    m_gains.g = {g0, g1, g2, g3};
    return 0;
}

int WbCtrl::SetColorParams(int, void (*)(void*), int, int, const AwbColorParams& record)
{
    std::copy_n(record.w.begin(), m_colorParams.size(), m_colorParams.begin());
    // The camera keeps these two words biased.
    m_colorParams[12] = int16_t(m_colorParams[12] - 32);
    m_colorParams[13] = int16_t(m_colorParams[13] + 512);
    return 0;
}

int WbCtrl::GetColorParams(AwbColorParams* record) const
{
    std::copy(m_colorParams.begin(), m_colorParams.end(), record->w.begin());
    return 0;
}

void WbCtrl::GetOffsets(int16_t* a, int16_t* b)
{
    *a = 0;
    *b = 0;
}
