// Programming the integration driver for the conditions of a run, and the events by which
// the task learns that the results are there.
#include "awb/AWBadj.h"

#include <algorithm>

#include "awb/AwbLibrary.h"

// Sets up one measuring run and carries its sums back into the class. SetupIntegration turns table
// words, status and locus limits into driver settings and starts the run; a later poll of event 3
// copies the driver's sums into m_buffers, where BuildLists reads them. m_integState links the
// two: 1 from StartIntegration on, 2 once the sums are copied. The buffers must exist before that
// poll, and the table and status are those bound by SetIntegTable.
bool AWBadj::CreateDriverBuffers()
{
    m_events = {};
    m_integState = 0;
    if (!m_buffers)
        m_buffers.emplace();
    return true;
}

void AWBadj::FreeDriverBuffers()
{
    m_events[5] = 1;
    m_buffers.reset();
    m_events[5] = 0;
}

// A result of zero means nothing is pending. The poll itself clears a raised event other than 3;
// event 3 goes from 1 (started) through 2 (copying) to 0.
uint16_t AWBadj::PollEvent(int n)
{
    if (n < 0 || n > 7 || m_events[size_t(n)] == 0)
        return 0;
    if (n != 3) {
        m_events[size_t(n)] = 0;
        return 0;
    }
    // Without a started run or without buffers nothing can be copied, so the slot keeps its value
    // and the caller goes on seeing event 3 as pending.
    if (m_integState != 1 || !m_buffers)
        return m_events[3];
    m_events[3] = 2;
    const IntegDrv& driver = m_library.integ;
    m_buffers->blackLevel = driver.GetBlackLevel();
    m_buffers->blockSums = driver.GetBlockSums();
    m_buffers->zoneSums = driver.GetZoneSums();
    m_buffers->innerZoneSums = driver.GetInnerZoneSums();
    m_events[3] = 0;
    m_integState = 2;
    return 0;
}

void AWBadj::StopByMode() const
{
    if (AwbStatusOf(m_integ).mode == 2)
        IntegDrv::StopMode2();
    else
        IntegDrv::Stop();
}

void AWBadj::StopIntegration()
{
    m_events[4] = 1;
    StopByMode();
    m_events[4] = 0;
}

// Passed to the driver's start calls together with the address of m_completion. Being static, it
// reaches the object through the library; it sets the flag before stopping and, unlike
// StopIntegration, leaves event 4 alone.
void AWBadj::StopIntegrationFlag(AwbLibrary& library, uint8_t* flag)
{
    if (flag)
        *flag = 1;
    library.adj.StopByMode();
}

void AWBadj::StartIntegration()
{
    m_events[3] = 1;
    m_integState = 1;
    // A non-zero result counts as a failed start: the driver is stopped and the whole set-up is
    // programmed a second time.
    if (SetupIntegration() != 0) {
        StopByMode();
        SetupIntegration();
    }
}

int AWBadj::SetupIntegration()
{
    const AwbAdjTable& t = AwbTableOf(m_integ);
    const AwbStatus& s = AwbStatusOf(m_integ);
    const WbCtrl& ctrl = m_library.ctrl;
    IntegDrv& driver = m_library.integ;
    auto w = [&t](int word) { return t.w[size_t(word)]; };
    const int16_t xmin = ctrl.GetXMin(), xmax = ctrl.GetXMax();
    // std::clamp needs its lower bound not above the upper one, hence the max: with xmin 100 and
    // xmax 50 every value becomes 100.
    auto inRange = [xmin, xmax](int16_t v) { return std::clamp<int16_t>(v, xmin, std::max(xmin, xmax)); };

    driver.SetColorLimits({w(122), w(130), w(138), w(146), w(123), w(131), w(139), w(147), xmin, inRange(w(133)),
                           inRange(w(141)), inRange(w(149)), xmax});
    std::array<int16_t, 11> bounds;
    // The eleven bounds lie five words apart: words 155 to 205, or 215 to 265 when the flash
    // fired.
    const int set = s.flashFired == 1 ? 215 : 155;
    for (int g = 0; g < 11; ++g)
        bounds[size_t(g)] = inRange(w(set + 5 * g));
    driver.SetZoneBounds(bounds);
    driver.SetLocusLimits(ctrl.GetIntegBandUpper(), int16_t(-ctrl.GetIntegBandLower()));

    // The grid window shrinks for dim scenes under the auto and the ninth type.
    int f = 1024;
    if (s.type == 0 || (s.type == 9 && !m_library.generation().switches.levelFactorAutoOnly)) {
        if (s.orientation == 0)
            f = Interpolate(w(886), w(887), w(890), w(891), s.sceneLevel, 1024);
        else if (s.orientation == 1 || s.orientation == 3)
            f = Interpolate(w(886), w(887), w(888), w(889), s.sceneLevel, 1024);
    }
    // The default form stores what was taken away: f = 768 gives 256, and an untouched f of 1024
    // gives 0. The switch below stores f itself for type 0, so 768 stays 768.
    int16_t windowScale = int16_t(1024 - f);
    if (m_library.generation().switches.windowShareOfFixedArea) {
        // The interpolated value is the share of the area kept; a placement the camera does
        // not know keeps none.
        const bool known = s.orientation == 0 || s.orientation == 1 || s.orientation == 3;
        windowScale = int16_t(!known ? 0 : s.type == 0 ? f : 1024);
    }
    if (m_integ.status)
        m_integ.status->windowScale = windowScale;

    // Mode 0 moves the level up by one stretch of 32. A sum of 176 gives 16, or 48 in mode 0,
    // halfway between words 40 and 41; with 256 and 1024 there the offset is 640.
    const int level = s.exposureA + s.exposureB - 160 + (s.mode == 0 ? 32 : 0);
    int16_t offset;
    if (level >= 0 && level <= 32)
        offset = Interpolate(0, 32, w(39), w(40), int16_t(level), 1024);
    else if (level < 0 || level <= 64)
        offset = Interpolate(32, 64, w(40), w(41), int16_t(level), 1024);
    else
        offset = Interpolate(64, 96, w(41), w(42), int16_t(std::min(level, 32767)), 1024);
    const uint16_t lowByte = uint16_t(offset & 0xFF);
    driver.SetLevelOffsets({lowByte, lowByte, lowByte, lowByte});
    driver.SetChannelFactors({uint16_t(w(892)), uint16_t(w(893)), uint16_t(w(894)), uint16_t(w(895))});
    driver.SetRefLevel(uint16_t(w(896)));
    driver.SetCoordOffsets(w(897), w(898));
    int16_t a, b;
    WbCtrl::GetOffsets(&a, &b);
    IntegDrv::Commit(a, b);

    const uint16_t scale = uint16_t(windowScale);
    if (s.mode == 0)
        driver.SetWindowMode0(scale, s.orientation);
    else if (s.mode == 3)
        driver.SetWindowMode3(scale, s.orientation);
    else
        driver.SetWindowOther(scale, s.orientation);

    // Cleared before the start, because the driver then holds its address and the callback may set
    // it; clearing it later could wipe out a completion.
    m_completion = 0;
    if (s.mode == 0)
        return IntegDrv::StartMode0(StopIntegrationFlag, &m_completion);
    if (s.mode == 3)
        return IntegDrv::StartMode3(StopIntegrationFlag, &m_completion);
    return IntegDrv::StartOther(StopIntegrationFlag, &m_completion);
}

void AWBadj::GetBlackLevel(uint16_t levels[5]) const
{
    const std::array<uint16_t, 4> black = m_buffers ? m_buffers->blackLevel : std::array<uint16_t, 4>{};
    uint16_t sum = 0;
    for (int c = 0; c < 4; ++c) {
        levels[c] = black[size_t(c)];
        sum = uint16_t(sum + black[size_t(c)]);
    }
    // The fifth entry is the mean, rounded down: 64, 64, 66, 66 give 65. The sum is kept in 16
    // bits, so the four levels must add up to no more than 65535.
    levels[4] = uint16_t(sum >> 2);
}

// The denominator for the low-light shares. The mode comes from the integration's status, not the
// evaluation's, so it matches the run that produced the sums.
uint32_t AWBadj::GetPixelCount() const
{
    const IntegDrv& driver = m_library.integ;
    return AwbStatusOf(m_integ).mode != 0 ? driver.GetPixelCount() : driver.GetPixelCountLessRow();
}
