// The foundation unit of the auto-white-balance library: the adjustment table that carries
// every camera-specific constant, the chromaticity model in which every AWB decision is
// taken (four channel values or gains on one side, a point (x, y) on the other), the
// transform from the reference camera's plane into this camera's, and the fixed-point
// routines all units share. Gains and levels 1024 = 1.0, transform coefficients 4096 = 1.0,
// channel factors 256 = 1.0.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>

#include "awb/AwbRecords.h"

class AwbLibrary;

// The library's copies of the integration's results.
struct AwbDriverBuffers {
    AwbBlockSumTable blockSums;
    AwbZoneSumTable zoneSums, innerZoneSums;
    std::array<uint16_t, 4> blackLevel{};
};

class AWBadj {
public:
    explicit AWBadj(AwbLibrary& library) : m_library(library) {}

    // Table management. Table 0 comes from the camera file; table 1 exists only after
    // InitTables and is what selectors 1 to 4 reach.
    // Copies the first words of the block unchanged into table 0 (allocated on first use);
    // false without memory.
    bool LoadTable(const uint8_t* block);
    // Table 0 from two blocks (words 360 on from byte 1230 of the second), bound into the
    // evaluation, limit, temperature and transform units, with its derived words.
    bool LoadTablePacked(const uint8_t* block, const uint8_t* second);
    // Both tables from built-in reference values, each derived whole.
    bool InitTables();
    void FreeTables();
    // 0: table 0; 1 to 4: table 1; anything else, or a table not made: none.
    AwbAdjTable* GetTable(int selector) const;

    // Binders: each group of functions reads only through its own pair.
    void SetEvalTable(AwbAdjTable* table, AwbStatus* status) { m_eval = {table, status}; }
    void SetColorTable(AwbAdjTable* table, AwbStatus* status) { m_color = {table, status}; }
    void SetIntegTable(AwbAdjTable* table, AwbStatus* status);
    void SetLevelTable(AwbAdjTable* table, AwbStatus* status) { m_level = {table, status}; }
    void SetLocusTable(AwbAdjTable* table, AwbStatus* status) { m_locus = {table, status}; }
    const AwbBinding& EvalBinding() const { return m_eval; }
    const AwbBinding& ColorBinding() const { return m_color; }
    const AwbBinding& IntegBinding() const { return m_integ; }
    const AwbBinding& LevelBinding() const { return m_level; }

    // The driver buffers, its events and the integration, in the table bound by
    // SetIntegTable. False when a buffer cannot be had.
    bool CreateDriverBuffers();
    void FreeDriverBuffers();
    void ClearEvent2() { m_events[2] = 0; }
    void RaiseEvent(int n) { if (n >= 0 && n < 8) m_events[size_t(n)] = 1; }
    // Consumes event n; what is left of it (0: nothing pending).
    uint16_t PollEvent(int n);
    uint8_t IntegrationState() const { return m_integState; }
    int SetupIntegration();
    void StartIntegration();
    void StopIntegration();
    static void StopIntegrationFlag(AwbLibrary& library, uint8_t* flag);
    // The four black levels and their mean.
    void GetBlackLevel(uint16_t levels[5]) const;
    uint32_t GetPixelCount() const;
    // The lists of measured blocks and zones; 1 when no integration result has been copied.
    int BuildLists(AwbLists& lists) const;
    // Step 0 the zones and the centre record, steps 1-4 two block rows each.
    void ProcessBlockStep(int step, AwbLists& lists);
    // The blocks of rows first to last; first row 9 is row 0 alone.
    void BlockCoords(AwbBlock* list, int firstRow, int lastRow) const;
    void Reset() {}

    // The colour parameters of a gain set, in the table bound by SetColorTable: 22 values
    // interpolated over six temperature points of two table sets and chosen by the point's
    // distance below the locus. False, with zeros, for gains without a point.
    bool CalcColorParams(const AwbGains& gains, int16_t out[22]) const;
    void InterpColorTables(int16_t x, bool alternative, const int16_t tables[6][22], int16_t out[22]) const;
    // Lays the parameters out as the control's record and hands them over.
    int SetColorToDriver(const AwbGains& gains);
    static void ColorDone(uint8_t* flag) { *flag = 1; }

    // Gain evaluation, in the tables bound by SetEvalTable (and SetLevelTable for the levels).
    // Zone gains of the status type's zone range (flag 1: the flash range); flag 0 first
    // recomputes every zone weight. The total weight, 0 when no gains result.
    uint32_t WeightZones(AwbLists& lists, int flag, AwbGains* gains);
    void GainsFromZones(AwbLists& lists, AwbGains* gains, uint32_t* weight) { *weight = WeightZones(lists, 0, gains); }
    void CentreGains(const AwbBlock& centre, AwbGains* gains) const;
    // Preset gains of a light-source type, mean 1024; types above 11 leave the output as it was.
    void LookupPresetGains(int type, int flag, AwbGains* gains) const;
    void GetPresetGains(int type, int flag, AwbGains* gains) const { LookupPresetGains(type, flag, gains); }
    void GetFlashPreset(AwbGains* gains) const;
    void GetFlashGains(AwbGains* gains) const { GetFlashPreset(gains); }
    void ResetEvalState();
    // 1 when done, 0 while its steps still run (one per call).
    int LowLightEvaluate(int mode, const AwbGains& zoneGains, AwbLists& lists, uint32_t zoneWeight, AwbGains* gains);
    void LowLightStep(int mode, AwbLists& lists, AwbGains* result);
    void FlashGains(AwbLists& lists, AwbGains* gains);
    void ClampGains(int kind, AwbGains* gains) const;
    void MixGains(const AwbGains& a, const AwbGains& b, int share, AwbGains* out) const;
    void MixFlashAmbient(const AwbGains& ambient, const AwbGains& flash, AwbGains* out) const;
    void BlendGains(const AwbGains& a, const AwbGains& b, int share, AwbGains* out) const;
    // Weights of 64 blocks by block number; all 0 counts as all 1 (and is written so).
    uint16_t WeightedBlockLevel(int type, std::array<uint8_t, 64>& weights, const AwbBlock* blocks, int floor) const;
    uint16_t CalcGainLevel(const AwbGains& gains, int noClamp) const;
    uint16_t CalcBrightnessGain(const AwbBlock* blocks) const;
    static int ScaleGains(uint16_t level, uint16_t brightness, AwbGains* gains);
    void SetGainsToDriver(const AwbGains& gains, int flag);
    int ApplyGains(const AwbGains& gains, int flag);
    int ApplyResultGains(const AwbGains& gains, const uint16_t* unused, int flag);
    static void GainsDone(uint8_t* flag) { *flag = 1; }
    bool LowLightRunning() const { return m_lowRunning; }

    // Conversions in the evaluation table. Each returns 0, or 1 on a zero mean, level, gain
    // or sum.
    int SumsToCoords(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int16_t* x, int16_t* y) const;
    int AveragesToCoords(const uint16_t averages[4], int16_t* x, int16_t* y) const;
    int GainsToCoords(const AwbGains& gains, int16_t* x, int16_t* y) const;
    void CoordsToLevels(int16_t x, int16_t y, uint16_t unit, uint16_t levels[4]) const;
    // Gains left unchanged on failure.
    int CalcGainsFromCoords(int16_t x, int16_t y, AwbGains* gains) const;
    int CoordsToGains(int16_t x, int16_t y, AwbGains* gains) const { return CalcGainsFromCoords(x, y, gains); }
    // Gains that equalise four sums; all four 0 on failure.
    int SumsToGains(const AwbSums& sums, uint32_t weight, AwbGains* gains) const;
    // Halves the four sums together until each may be multiplied by the unit.
    static void ScaleDownSums(uint32_t unit, AwbSums* sums);
    static void ScaleGainsToMean(uint16_t target, AwbGains* gains);
    static void NormalizeGains(uint16_t target, AwbGains* gains) { ScaleGainsToMean(target, gains); }

    // The transform, in the table bound by SetLocusTable.
    void RefToSensor(int16_t x, int16_t y, int16_t* xs, int16_t* ys) const;
    // A reference x on the reference white locus, to this camera's x.
    int16_t RefToSensorX(int16_t x) const;
    int16_t ScaleX(int16_t v) const;
    // A table y distance in this camera's plane.
    int16_t ScaleY(int16_t v) const;
    // Positions along the white locus of a generation that keeps them (AwbGenerationSwitches::
    // locusPositions): 0 is reference point P0 (words 23/24), +1024 P1 (21/22), -1024 P2
    // (25/26), linear on each side; read in the table bound by SetLocusTable.
    int16_t LocusPosToX(int16_t position) const;
    int16_t LocusPosToYOffset(int16_t position) const;
    int16_t XToLocusPos(int16_t x) const;
    int16_t YToLocusPos(int16_t x, int16_t y) const;
    // Words 44-47 from the three reference points and their points in this camera's plane.
    static void CalcTransform(AwbAdjTable& table);

    // Routines without a table, signed 16-bit; every caller passes unit 1024.
    static int16_t Interpolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit);
    static int16_t Extrapolate(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t x, int16_t unit);
    // About 100 * 2^(level/32).
    static uint32_t ExpLevel(int16_t level);
    // 32 log2(a/b) in 1/32 steps.
    static int16_t LogRatio(uint32_t a, uint32_t b);

private:
    // Binds the table into the evaluation, limit, temperature and transform units, without a
    // conditions record, and derives its words.
    void BindForDerivation(AwbAdjTable* table);
    void DeriveLocusSegments(AwbAdjTable& table) const;
    void DeriveLimitsA(AwbAdjTable& table) const;
    void DeriveLimitsB(AwbAdjTable& table) const;
    void DeriveZoneGroups(AwbAdjTable& table, int boundaryWord, int firstWord) const;
    void DerivePresetGains(AwbAdjTable& table) const;
    int16_t ToSensorX(const AwbAdjTable& table, int word) const { return RefToSensorX(table.w[size_t(word)]); }
    AwbPoint ToSensor(const AwbAdjTable& table, int xWord, int yWord) const;
    int StepFromAverages(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, int16_t* x, int16_t* y) const;

    void StopByMode() const;
    // Averages, level and point of a block or zone; writes the greens' mean back into both
    // green sums. A narrow level sum wraps in 16 bits before the division.
    void Measure(uint32_t count, std::array<uint32_t, 4>& sums, std::array<uint16_t, 4>& averages, uint16_t* level,
                 AwbPoint* point, uint8_t* invalid, bool narrowLevelSum = false) const;

    AwbStatus* EvalStatus() const { return m_eval.status; }
    int16_t ZoneWeight(int16_t x) const;

    AwbLibrary& m_library;
    // The low-light evaluation, the one operation that runs over several calls.
    bool m_lowRunning = false;
    uint8_t m_lowStep = 1;
    uint16_t m_lowShare = 0;  // valid share in per mille
    AwbGains m_lowResult;
    uint32_t m_lowWeight = 0;
    uint8_t m_gainsDone = 0;
    std::array<uint16_t, 8> m_events{};
    uint8_t m_integState = 0;  // 0 idle, 1 integration pending, 2 results copied
    uint8_t m_completion = 0;
    uint8_t m_colorDone = 0;
    using DriverBuffers = AwbDriverBuffers;
    // Held in place rather than allocated, so that a library is one block of memory that needs
    // no destructor: a preparation places it in the state block it allocates and frees.
    std::optional<DriverBuffers> m_buffers;
    std::optional<AwbAdjTable> m_table0;
    std::optional<AwbAdjTable> m_table1;
    AwbBinding m_eval, m_color, m_integ, m_level, m_locus;
};

// The table of a binding, or an empty one when none is bound, so that a unit used before
// its table arrives reads zeros instead of through a null pointer.
const AwbAdjTable& AwbTableOf(const AwbBinding& binding);
const AwbStatus& AwbStatusOf(const AwbBinding& binding);
