// The request slots of the white-balance task, the condition entry and the evaluation
// sequencer.
#include "awb/AWBtask.h"

#include <cstdlib>

#include "awb/AwbLibrary.h"

namespace {

// The four central blocks of the 8 x 8 grid.
std::array<uint8_t, 64> CentreWeights()
{
    std::array<uint8_t, 64> w{};
    // Rows 3 and 4 by columns 3 and 4, as 3 * 8 + 3 = 27.
    for (int n : {27, 28, 35, 36})
        w[size_t(n)] = 1;
    return w;
}

// Reads the low 12 bits as a signed number: 0x7FF gives 2047, 0x800 gives -2048 and 0xFFF gives
// -1.
int16_t Twelve(int16_t v)
{
    const int u = v & 0xFFF;
    return int16_t(u & 0x800 ? u - 0x1000 : u);
}

}  // namespace

// Shooting types and status types are different numberings: shooting types 8 and 10 become status
// types 7 and 8. Code that tests shooting.type and code that tests status.type therefore use
// different numbers for the same case. Shooting types 7 and 9 fall to 0, the auto type.
uint8_t AWBtask::MapType(int t)
{
    if (t >= 1 && t <= 6)
        return uint8_t(t);
    switch (t) {
    case 8: return 7;
    case 10: return 8;
    case 11: return 10;
    default: return 0;
    }
}

bool AWBtask::Init()
{
    m_requests = {};
    m_previousType = 255;
    return m_library.adj.CreateDriverBuffers();
}

void AWBtask::Exit()
{
    m_requests[1] = 1;
    m_library.adj.FreeDriverBuffers();
}

bool AWBtask::SetConditions(int mode, const AwbShootingMode& shooting, const AwbExposureRecord& exposure)
{
    // The slot is raised even when the conditions are then refused for want of a table.
    m_requests[2] = 1;
    return EnterConditions(mode, shooting, exposure);
}

// Leaves the sequencer in state 2; Step(4) runs that state once event 3 reports zero.
void AWBtask::StartEvaluation()
{
    m_requests[4] = 1;
    m_finished = false;
    m_library.adj.StartIntegration();
    m_state = 2;
    m_library.adj.ResetEvalState();
}

void AWBtask::StopEvaluation()
{
    m_requests[5] = 1;
    m_library.adj.StopIntegration();
    FreeLists();
}

bool AWBtask::EnterConditions(int mode, const AwbShootingMode& m, const AwbExposureRecord& e)
{
    AWBadj& adj = m_library.adj;
    AwbAdjTable* table = adj.GetTable(mode);
    // Leaving here keeps the status and the tables of the previous conditions untouched.
    if (!table)
        return false;
    m_table = table;
    AwbStatus& s = status;
    s.mode = uint8_t(mode);
    s.type = MapType(m.type);
    s.shotKind = m.shotKind;
    s.modeByte13 = m.modeByte13;
    s.modeByte15 = m.modeByte15;
    s.flashFired = (e.flashWord != 0 || e.lightCode != 0) ? 1 : 0;
    s.infoByte6 = m.infoByte6;
    s.infoByte7 = m.infoByte7;
    s.infoByte8 = m.infoByte8;
    s.matrixOption = m.matrixOption;
    s.colorOption = m.colorOption;
    s.modeByte51 = m.modeByte51;
    s.infoByte12 = m.infoByte12;
    s.infoByte13 = m.infoByte13;
    s.levelAdjust = m.levelAdjust;
    // Other modes keep the scene values of the last entry in mode 0 or 2.
    if (mode == 0 || mode == 2) {
        s.sceneLevel = e.sceneLevel;
        s.spareLevel = e.spareLevel;
        s.limitLevel = e.limitLevel;
        s.exposureA = e.shotWord2;
        s.exposureB = e.shotWord1;
        s.brightnessLevel = e.brightnessLevel;
    }
    if (m_library.generation().switches.ambientShare) {
        // Amounts that sum to zero say nothing of the mix: all ambient.
        const int32_t sum = int32_t(e.ambientAmount) + e.flashAmount;
        // Amounts of 300 ambient and 100 flash give 768 and 256. The complement is taken by
        // subtraction, so the two add up to 1024 whatever the rounding.
        const int32_t share = mode == 0 && sum != 0 ? int32_t(e.ambientAmount) * 1024 / sum : 1024;
        s.ambientAmount = int16_t(share);
        s.flashAmount = int16_t(1024 - share);
    } else {
        s.ambientAmount = e.ambientAmount;
        s.flashAmount = e.flashAmount;
    }
    s.flashLevel = e.flashLevel;
    s.lightCode = e.lightCode;
    // A codec whose camera leaves its light code unset for the library.
    const uint32_t codeOne = m_library.generation().lightCodeOneCodec;
    // This follows the flashFired test, which looks at the record's own light code, so the forced
    // code does not by itself count as a fired flash.
    if (codeOne != 0 && m_library.play.GetCodec() == codeOne)
        s.lightCode = 1;
    s.flashWord = e.flashWord;
    s.orientation = e.orientation;
    s.cameraValue = m_library.play.GetCameraValue();
    if (s.levelAdjust == 1)
        s.sceneLevel = int16_t(s.sceneLevel + table->w[43]);

    // The units receive the status once its fields are filled and the level adjusted, so new
    // fields belong above this point.
    adj.SetIntegTable(table, &s);
    adj.SetEvalTable(table, &s);
    m_library.ctrl.SetTable(table, &s);
    adj.SetLevelTable(table, &s);
    m_library.play.SetLimitTable(table, &s);
    adj.SetColorTable(table, &s);
    adj.SetLocusTable(table, &s);
    // Each successful entry shifts the types, whatever its mode; PlaybackSmoothing compares this
    // pair to tell whether the type has changed.
    m_previousType = m_currentType;
    m_currentType = s.type;
    return true;
}

// Enters the conditions again in mode 0, applies the stored develop gains and copies the resulting
// status values into the caller's exposure record, which is thus both input and output. Step(7)
// then follows event 7.
int AWBtask::EnterResult(const AwbShootingMode& shooting, AwbExposureRecord& e)
{
    m_requests[7] = 1;
    if (!EnterConditions(0, shooting, e))
        return 1;
    const AwbGains& record =
        shooting.type == 8 ? m_type8Develop : shooting.type == 10 ? m_type10Develop : m_finalDevelop;
    const int result = m_library.adj.ApplyResultGains(record, m_blackLevel, 0);
    e.gainX = status.gainX;
    e.gainY = status.gainY;
    e.validShare = status.validShare;
    e.gainLevel = status.gainLevel;
    e.brightnessGain = status.brightnessGain;
    e.blockLevel = status.blockLevel;
    const AwbGenerationSwitches& generation = m_library.generation().switches;
    const bool type6Kept = shooting.type == 6 && !generation.writeBackType6;
    // Without the ambientShare switch the light amounts of shooting types 8 and 10 stay as the
    // caller gave them, and those of type 6 too unless writeBackType6 is set.
    if (generation.ambientShare || (!type6Kept && shooting.type != 8 && shooting.type != 10)) {
        e.ambientAmount = status.ambientAmount;
        e.flashAmount = status.flashAmount;
    }
    return result;
}

int AWBtask::EnterPlaybackResult(const AwbShootingMode& shooting, const AwbExposureRecord& exposure)
{
    m_requests[6] = 1;
    if (!EnterConditions(2, shooting, exposure))
        return 1;
    const AwbGains& record =
        shooting.type == 8 ? m_type8Playback : shooting.type == 10 ? m_type10Playback : m_finalPlayback;
    return m_library.adj.ApplyGains(record, 2);
}

// Changes three status fields and applies the stored gains without EnterConditions, so the tables
// and the other conditions remain those of the last entry.
int AWBtask::ApplyAndWait(const AwbShootingMode& shooting)
{
    m_requests[6] = 1;
    status.type = MapType(shooting.type);
    status.mode = 2;
    status.modeByte51 = shooting.modeByte51;
    const AwbGains& record =
        shooting.type == 8 ? m_type8Playback : shooting.type == 10 ? m_type10Playback : m_finalPlayback;
    m_library.adj.ApplyGains(record, 2);
    // The camera's wait, bounded: this module's events complete at once.
    for (int i = 0; i < 64; ++i) {
        // Both 0 and the end code stop the wait and are returned to the caller; 64 steps without
        // either give 1.
        const uint16_t r = Step(6);
        if (r == 0 || r == AWB_SEQ_END)
            return r;
    }
    return 1;
}

// The evaluation table and status.type stay changed after the call, until conditions are entered
// again.
int AWBtask::GetPresetGains(int shootingType, AwbGains* gains)
{
    AwbAdjTable* table = m_library.adj.GetTable(2);
    if (!table)
        return 1;
    m_library.adj.SetEvalTable(table, &status);
    status.type = MapType(shootingType);
    m_library.adj.GetPresetGains(status.type, 1, gains);
    return 0;
}

int AWBtask::GetGainLimits(int16_t out[15]) const
{
    const AwbAdjTable* t = m_library.adj.GetTable(0);
    if (!t)
        return 1;
    int16_t v[8];
    // Words 557 to 564 hold signed 12-bit values, whereas the last three limits below are whole
    // words. Four of the eight are given out with both signs, and the order of the signs differs
    // from pair to pair.
    for (int i = 0; i < 8; ++i)
        v[i] = Twelve(t->w[size_t(557 + i)]);
    const int16_t values[15] = {v[0], int16_t(-v[0]), int16_t(-v[1]), v[1], v[2], v[3], v[4], v[5], v[6],
                                int16_t(-v[6]), int16_t(-v[7]), v[7], t->w[639], t->w[645], t->w[651]};
    std::copy(values, values + 15, out);
    return 0;
}

// Each bound is given as a quarter and in full, so 1000 yields 250 and 1000. Without a table all
// four are 0.
void AWBtask::GetSensorRange(uint16_t out[4]) const
{
    const AwbAdjTable* t = m_library.adj.GetTable(0);
    const uint16_t a = t ? uint16_t(t->w[884]) : 0, b = t ? uint16_t(t->w[885]) : 0;
    out[0] = uint16_t(a >> 2);
    out[1] = a;
    out[2] = uint16_t(b >> 2);
    out[3] = b;
}

// Advances one raised slot and returns what is left in it, 0 meaning done or never raised. Slots 0
// and 3 finish at once, slots 1, 2 and 5 stay raised until their event reports zero, and slot 4
// runs one sequencer state.
uint16_t AWBtask::Step(int n)
{
    if (n < 0 || n > 7 || m_requests[size_t(n)] == 0)
        return 0;
    AWBadj& adj = m_library.adj;
    uint16_t& flag = m_requests[size_t(n)];
    switch (n) {
    case 0:
    case 3: flag = 0; break;
    case 1: if (adj.PollEvent(1) == 0) flag = 0; break;
    case 2: if (adj.PollEvent(5) == 0) flag = 0; break;
    case 5: if (adj.PollEvent(4) == 0) flag = 0; break;
    // The poll value itself is stored, unlike in the slots above, so that a code such as
    // AWB_SEQ_END can reach the caller.
    case 6: flag = adj.PollEvent(6); break;
    case 7: flag = adj.PollEvent(7); break;
    case 4:
        if (adj.PollEvent(3) != 0)
            break;
        RunState();
        flag = m_state != 0 ? 1 : 0;
        break;
    default: break;
    }
    return flag;
}

// The usual path is 2, then 3 to 7, 8, 9, 10, 18, 17 and 19. From there mode 2 goes through 20 and
// 21 to 22, and other modes go straight to 22. The numbers are not in running order, and types 6,
// 7 and 8 jump from 8 to 17.
void AWBtask::RunState()
{
    AWBadj& adj = m_library.adj;
    const uint8_t type = status.type;
    switch (m_state) {
    case 2:
        if (!m_lists)
            m_lists.emplace();
        // A failure ends the request with m_finished still false.
        if (adj.BuildLists(*m_lists) != 0) {
            m_state = 0;
            m_requests[4] = 0;
            return;
        }
        m_state = 3;
        return;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // States 3 to 7 are block steps 0 to 4; the increment after step 4 leads into state 8.
        adj.ProcessBlockStep(m_state - 3, *m_lists);
        ++m_state;
        return;
    case 8: {
        std::array<uint8_t, 64> centre = CentreWeights();
        status.blockLevel = int16_t(adj.WeightedBlockLevel(type, centre, m_lists->blocks.data(), 0));
        // These types have their gains here already, so zone and low-light evaluation are passed
        // over.
        if (type == 6)
            adj.GetFlashGains(&m_current);
        else if (type == 7 || type == 8)
            adj.CentreGains(m_lists->centre, &m_current);
        m_state = (type >= 6 && type <= 8) ? 17 : 9;
        return;
    }
    case 9:
        adj.GainsFromZones(*m_lists, &m_zone, &m_zoneWeight);
        m_state = 10;
        return;
    case 10:
        // Another result than 1 keeps state 10, and the estimate is called again on the next step.
        if (adj.LowLightEvaluate(2, m_zone, *m_lists, m_zoneWeight, &m_lowLight) == 1)
            m_state = 18;
        return;
    case 18:
        // In mode 3 m_current keeps the value it had before.
        if (status.mode != 3) {
            if (status.flashFired == 1) {
                // The flash gains are clamped before they are mixed with the low-light estimate,
                // which is itself clamped just in the branch without flash.
                adj.FlashGains(*m_lists, &m_flash);
                adj.ClampGains(1, &m_flash);
                adj.MixFlashAmbient(m_lowLight, m_flash, &m_current);
                if (m_library.generation().switches.flashClampBothEnds)
                    adj.ClampGains(2, &m_current);
            } else {
                adj.ClampGains(0, &m_lowLight);
                m_current = m_lowLight;
            }
        }
        m_state = 17;
        return;
    case 17:
        BrightnessAndScaling();
        m_state = 19;
        return;
    case 19:
        // Mode 2 smooths its gains and applies them in the next state. Other modes store them with
        // the black level for EnterResult, which applies them on request.
        if (status.mode == 2) {
            PlaybackSmoothing();
            m_finalPlayback = m_current;
            m_state = 20;
        } else {
            m_finalDevelop = m_current;
            adj.GetBlackLevel(m_blackLevel);
            m_finished = true;
            m_state = 22;
        }
        return;
    case 20:
        adj.ApplyGains(m_finalPlayback, 2);
        m_state = 21;
        return;
    case 21:
        if (adj.PollEvent(6) == 0)
            m_state = 22;
        return;
    case 22:
        // The lists can go no earlier than this, as state 17 still reads the blocks for the
        // brightness gain.
        FreeLists();
        m_requests[4] = 0;
        m_state = 0;
        return;
    default:
        return;
    }
}

void AWBtask::BrightnessAndScaling()
{
    const AwbStatus& s = status;
    const bool flashCase = s.flashFired == 1 && s.infoByte7 == 8 && s.infoByte8 != 2 && s.infoByte8 != 3 &&
                           s.limitLevel >= 0 && s.limitLevel <= 288 && s.infoByte13 == 1;
    const bool plainCase = s.flashFired != 1 && s.infoByte6 == 8 && s.infoByte8 != 2 && s.infoByte8 != 3 &&
                           s.limitLevel >= 0 && s.cameraValue <= 1000;
    // Either case must hold, and infoByte12 of 1 or shotKind 4 rules out both. The result also
    // goes into the gain level, even where the brightness gain is not calculated.
    const int b = (flashCase || plainCase) && s.infoByte12 != 1 && s.shotKind != 4 ? 1 : 0;
    AWBadj& adj = m_library.adj;
    // 1024 is the neutral gain, used outside mode 0 and for types 7 and 8 among others.
    const uint16_t brightness =
        !m_library.generation().switches.withoutBrightnessGain && s.mode == 0 && b == 1 && s.type != 7 && s.type != 8
            ? adj.CalcBrightnessGain(m_lists->blocks.data()) : 1024;
    const uint16_t level = adj.CalcGainLevel(m_current, b);
    AWBadj::ScaleGains(level, brightness, &m_current);
}

// Each result becomes the base of the next, so the gains approach a new light step by step. Types
// 7 and 8 take no part and leave that base as it was.
void AWBtask::PlaybackSmoothing()
{
    if (m_currentType == 7 || m_currentType == 8)
        return;
    const AWBadj& adj = m_library.adj;
    const bool changed = m_currentType != m_previousType;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A point that cannot be converted counts as far. Otherwise the x distance decides: 20 is
    // near, 21 is far, and y has no say.
    const bool far = adj.GainsToCoords(m_lastPlayback, &x1, &y1) != 0 || adj.GainsToCoords(m_current, &x2, &y2) != 0 ||
                     uint16_t(std::abs(x1 - x2)) > 20;
    AwbGains result = m_current;
    // The new gains enter with 50 percent when far and 10 percent when near, so small changes
    // settle slowly. After a type change they are taken whole.
    if (!changed)
        adj.BlendGains(m_current, m_lastPlayback, far ? 50 : 10, &result);
    m_lastPlayback = result;
    m_current = result;
}
