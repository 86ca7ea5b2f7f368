// The camera's request order played on the task, and the gains and colour result the
// playback interface returns.
#include "awb/AwbLibrary.h"
#include "awb/WbVkfPlay.h"

namespace {

// No step of this module's task takes more than a few repetitions (the low-light evaluation
// five, the integration poll one); a step that never finishes ends the sequence as a failure.
constexpr int kMaxStepRepeats = 64;
// The first of four consecutive table words, one gain per channel, used when an average has an
// empty channel.
constexpr int kType1Preset = 56;

// Swaps the channels within each pair. The swap is its own inverse, so GetColorResult reads a cell
// back with the same pattern.
void ToCell(const AwbGains& g, uint16_t cell[4])
{
    cell[0] = g.g[1];
    cell[1] = g.g[0];
    cell[2] = g.g[3];
    cell[3] = g.g[2];
}

}  // namespace

int WbVkfPlay::StepUntilDone(int slot)
{
    for (int i = 0; i < kMaxStepRepeats; ++i) {
        const uint16_t r = m_library.task.Step(slot);
        // Both 0 and AWB_SEQ_END mean the step is done; any other value asks for the same slot
        // again.
        if (r == 0 || r == AWB_SEQ_END)
            return 0;
    }
    return 1;
}

int WbVkfPlay::RunSequence(int start)
{
    AWBtask& task = m_library.task;
    // A start of 0 sets the conditions and runs up to the start of the evaluation. Any other start
    // carries on from there, so a run from 0 must have succeeded before it.
    if (start == 0) {
        if (!task.Init())
            return 1;
        if (StepUntilDone(0) != 0)
            return 1;
        if (!task.SetConditions(0, m_shooting, m_exposure))
            return 1;
        if (StepUntilDone(2) != 0)
            return 1;
        task.ClearRequest3();
        if (StepUntilDone(3) != 0)
            return 1;
        task.StartEvaluation();
        return 0;
    }
    if (StepUntilDone(4) != 0)
        return 1;
    // An evaluation that stopped before its gains were stored leaves none to enter.
    if (!task.EvaluationFinished())
        return 1;
    if (task.EnterResult(m_shooting, m_exposure) != 0)
        return 1;
    return StepUntilDone(7);
}

void WbVkfPlay::GainsFromAverages(const std::array<uint16_t, 4>& a, AwbGains* gains) const
{
    // This check also guards the divisions below, which use every channel as a divisor.
    if (a[0] == 0 || a[1] == 0 || a[2] == 0 || a[3] == 0) {
        for (int c = 0; c < 4; ++c)
            gains->g[size_t(c)] = uint16_t(W(kType1Preset + c));
        return;
    }
    if (m_library.generation().switches.customGainsPlain) {
        // The sum is a 16-bit quantity of the camera's.
        const uint32_t m = uint32_t(uint16_t(a[0] + a[1] + a[2] + a[3]) / 4) * 1024;
        for (int c = 0; c < 4; ++c)
            gains->g[size_t(c)] = uint16_t(m / a[size_t(c)]);
        return;
    }
    // Each gain is the mean over the channel's average, with 1024 as one. Averages 400, 800, 800
    // and 1200 have the mean 800 and give 2048, 1024, 1024 and 682.
    const uint32_t m = ((uint32_t(a[0]) + a[1] + a[2] + a[3]) / 4) << 10;
    for (int c = 0; c < 4; ++c)
        gains->g[size_t(c)] = uint16_t(m / a[size_t(c)]);
    AWBadj::NormalizeGains(1280, gains);
    const uint16_t level = m_library.adj.CalcGainLevel(*gains, 1);
    // A level of 0 cannot be divided by, so the normalized gains stay as they are.
    if (level == 0)
        return;
    // Scales so that the level becomes 1024: a gain of 2048 at level 1280 becomes 1638.
    for (uint16_t& g : gains->g)
        g = uint16_t((uint32_t(g) << 10) / level);
}

int WbVkfPlay::GetWbGains(uint16_t cell[4], int16_t* temperature)
{
    // Type 8 applies its gains directly and skips the sequence. Both ways leave the result in
    // ctrl, from where it is read below.
    if (m_shooting.type == 8) {
        AwbGains g;
        GainsFromAverages(m_white, &g);
        m_library.adj.ApplyResultGains(g, nullptr, 0);
    } else if (RunSequence(1) != 0) {
        return 1;
    }
    AwbGains applied;
    m_library.ctrl.GetGains(&applied);
    ToCell(applied, cell);
    *temperature = GainsToTemperature(applied);
    return 0;
}

int WbVkfPlay::GetPresetGains(uint16_t cell[4])
{
    AwbGains g;
    if (m_library.task.GetPresetGains(1, &g) != 0)
        return 1;
    AWBadj::NormalizeGains(1280, &g);
    ToCell(g, cell);
    return 0;
}

int WbVkfPlay::GetSpotGains(uint16_t cell[4], int16_t* temperature)
{
    AwbGains g;
    // Nothing is applied here, so asking for the spot gains does not replace the current result.
    GainsFromAverages(m_spot, &g);
    ToCell(g, cell);
    *temperature = GainsToTemperature(g);
    return 0;
}

int WbVkfPlay::GetColorResult(const int32_t cell[4], int16_t result[kAwbResultValues])
{
    const AwbGains g{{uint16_t(cell[1]), uint16_t(cell[0]), uint16_t(cell[3]), uint16_t(cell[2])}};
    // The colour parameters are read back from ctrl after these gains are applied, so this call
    // replaces the gains applied before.
    m_library.adj.ApplyResultGains(g, nullptr, 0);
    AwbColorParams p;
    m_library.ctrl.GetColorParams(&p);
    const auto& w = p.w;
    // Picks byte b from the 16-bit words, low byte first: byte 17 is the high half of w[8].
    auto byte = [&w](int b) { return uint8_t(uint16_t(w[size_t(b / 2)]) >> (8 * (b % 2))); };
    const int16_t values[kAwbResultValues] = {
        w[0],  int16_t(-w[0]), int16_t(-w[1]), w[1], w[2], w[3], w[4], w[5], w[6], int16_t(-w[6]), int16_t(-w[7]),
        w[7],  byte(17), byte(16), byte(19), byte(18),  // unsigned bytes
        int8_t(byte(23)), int8_t(byte(22)), int8_t(byte(21)), int8_t(byte(20)),
        w[12], w[14], w[13], w[15], w[16], w[17], w[18], w[19], w[20],
    };
    std::copy(values, values + kAwbResultValues, result);
    return 0;
}
