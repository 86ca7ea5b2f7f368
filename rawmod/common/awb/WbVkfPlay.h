// The playback interface of the AWB library: it takes the camera's data the develop
// information carries, the module's black levels and integration sums, plays the camera's
// request sequence and returns integration settings, gains, colour temperatures and the colour
// result. Also the temperature path (x to colour temperature and back, temperature and tint
// to gains) and the functions that hold a point inside the white-locus band of a type.
// Four-value outputs named cell come in the order of the 2 x 2 cell (channels 1, 0, 3, 2).
#pragma once

#include <stdint.h>

#include <array>

#include "awb/AwbRecords.h"

class AwbLibrary;

// The camera's AWB result for the colour stages.
constexpr int kAwbResultValues = 29;

class WbVkfPlay {
public:
    explicit WbVkfPlay(AwbLibrary& library) : m_library(library) {}

    void SetLimitTable(AwbAdjTable* table, AwbStatus* status) { m_bind = {table, status}; }
    // The codec of the RAW file the library plays for.
    int SetCodec(uint32_t codec)
    {
        m_codec = codec;
        return 0;
    }
    uint32_t GetCodec() const { return m_codec; }

    // Set-up and loading; each returns 0, or 1 for a failure the driver reports.
    int Reset();
    int Term();
    // 1 when the table cannot be allocated.
    int LoadAdjData(const uint8_t* block);
    int LoadCameraInfo(const uint8_t* block);
    // Black level of each channel: its sum over its own count (0 for an empty channel), in
    // channel order.
    int PutBlackLevel(const int32_t sums[4], const int32_t counts[4]);
    int SetSceneLevel(int32_t v) { return Store(&m_exposure.sceneLevel, v); }
    int SetLimitLevel(int32_t v) { return Store(&m_exposure.limitLevel, v); }
    int SetShotWord1(int32_t v) { return Store(&m_exposure.shotWord1, v); }
    int SetShotWord2(int32_t v) { return Store(&m_exposure.shotWord2, v); }
    int SetFlashFired(int32_t v) { return Store(&m_exposure.flashWord, v); }
    int SetLightCode(int32_t v) { return Store(&m_exposure.lightCode, v); }
    int SetOrientation(int32_t v) { m_exposure.orientation = uint8_t(v); return 0; }
    int SetLevelAdjust(int32_t v) { m_shooting.levelAdjust = uint8_t(v); return 0; }
    int SetFlashMix(int32_t flashAmount, int32_t ambientAmount);
    // Light-source code to type, then the sequence from start 0.
    int SetWbMode(int32_t code);
    int SetMatrixOption(int32_t value);

    // Statistics handed to the library, per channel 1, 0, 3, 2.
    int PutZoneSums(const uint32_t counts[12], const uint32_t s1[12], const uint32_t s0[12], const uint32_t s3[12],
                    const uint32_t s2[12]);
    int PutInnerZoneSums(const uint32_t counts[12], const uint32_t s1[12], const uint32_t s0[12],
                         const uint32_t s3[12], const uint32_t s2[12]);
    int PutBlockSums(const uint32_t counts[64], const uint32_t s1[64], const uint32_t s0[64], const uint32_t s3[64],
                     const uint32_t s2[64]);
    int PutSpotAverages(uint32_t count, uint32_t sum1, uint32_t sum0, uint32_t sum3, uint32_t sum2);
    int PutWhiteSampleAverages(uint32_t count, uint32_t sum1, uint32_t sum0, uint32_t sum3, uint32_t sum2);

    // Integration settings for the module's integration of the plane.
    int GetIntegMatrix(uint16_t rows[4]) const;
    int GetBlockGrid(uint16_t* widthCode, uint16_t* rowCode, uint16_t* step) const;
    int GetIntegWindow(int16_t* x0, int16_t* x1, int16_t* y0, int16_t* y1) const;
    int GetBlockWindow(int16_t* x0, int16_t* x1, int16_t* y0, int16_t* y1) const;
    static int GetLevelLimits(int16_t* upper, int16_t* lower);
    static int GetFullLevelLimits(int16_t* upper, int16_t* lower);
    static int GetLevelMax(int16_t* max);
    static int GetIntegOptionA(int16_t* v);
    static int GetIntegOptionB(int16_t* v);
    int GetOriginX(int16_t* v) const;
    int GetOriginY(int16_t* v) const;
    int GetChannelFactors(int16_t out[4]) const;
    int GetLevelOffsets(int16_t out[4]) const;
    int GetIntegLimits(int16_t slopes[4], int16_t offsets[4], int16_t bounds[5]);
    int GetZoneBounds(int count, int16_t* out);
    int GetLocusLimits(int16_t* upper, int16_t* lower);
    int GetCodecConsts(int32_t* rowMask, int32_t* rowSelect) const;

    // Gains and results.
    int GetWbGains(uint16_t cell[4], int16_t* temperature);
    int GetSpotGains(uint16_t cell[4], int16_t* temperature);
    int GetColorResult(const int32_t cell[4], int16_t result[kAwbResultValues]);
    int GetBlockWeights(uint8_t out[64]) const;
    int GetBlockWeightsAlt(uint8_t out[64]) const { return GetBlockWeights(out); }
    uint32_t GetCameraValue() const { return m_cameraValue; }

    // Entry points of the camera's interface this module does not call.
    int LoadAdjDataPacked(const uint8_t* block, const uint8_t* second);
    static int GetAdjDataSize() { return 1950; }
    static int GetFullRange(int16_t* upper, int16_t* lower) { return GetFullLevelLimits(upper, lower); }
    // Type 1's preset gains at mean 1280.
    int GetPresetGains(uint16_t cell[4]);
    // The five band bounds, each with the locus value of its band's line there (the fifth on
    // band 4's line).
    int GetIntegLimitLines(int16_t bounds[5], int16_t locus[5]);

    // Runs the camera's request order from start 0 or 1; 1 when a step does not finish, or
    // start 1 ends without an evaluated gain set.
    int RunSequence(int start);
    const AwbExposureRecord& Exposure() const { return m_exposure; }
    const AwbShootingMode& Shooting() const { return m_shooting; }

    int16_t XToTemperature(int16_t x) const;
    int16_t CoordToTemperature(int16_t x) const { return XToTemperature(x); }
    int16_t TemperatureToX(int16_t temperature) const;
    int16_t TemperatureToCoord(int16_t temperature) const { return TemperatureToX(temperature); }
    int16_t GainsToTemperature(const AwbGains& gains) const;
    // Gains in the order of the 2 x 2 cell (channels 1, 0, 3, 2), mean 1280.
    int TemperatureToGains(int32_t temperature, int32_t tintTimes20, uint16_t cellGains[4]) const;

    // Band widths inside the range, at its minimum and at its maximum.
    struct Band {
        int16_t upper, lower;
    };
    void ClampToLocusBand(int16_t* x, int16_t* y, int16_t xmin, int16_t xmax, Band inside, Band atMin,
                          Band atMax) const;
    void ClampToLimits(int16_t x, int16_t y, int kind, int16_t* xOut, int16_t* yOut) const;
    int ClassifyZones(int mode, AwbBlock* list) const;

private:
    static int Store(int16_t* field, int32_t v)
    {
        *field = int16_t(v);
        return 0;
    }
    void Bind(AwbAdjTable* table);
    // The integration unit's sensor area: the generation's fixed one, or the table's.
    void SetSensorAreaOf(const AwbAdjTable& table);
    int StepUntilDone(int slot);
    // Gains that make four channel averages equal, at the gain level of the type's preset.
    void GainsFromAverages(const std::array<uint16_t, 4>& averages, AwbGains* gains) const;
    int W(int word) const;
    int16_t PointX(int i) const;  // the sensor x of temperature point i
    int16_t PointT(int i) const { return int16_t(W(515 + i)); }
    // The x range of the status type's zones, within the integration range.
    void ZoneLimitedRange(int zoneKind, bool alternativeSet, int16_t* lo, int16_t* hi) const;

    AwbLibrary& m_library;
    AwbBinding m_bind;
    uint32_t m_codec = 0;
    AwbExposureRecord m_exposure;
    AwbShootingMode m_shooting;
    std::array<uint16_t, 4> m_spot{}, m_white{};
    std::array<uint8_t, 64> m_blockWeights{};
    uint32_t m_cameraValue = 0;
};
