// The integration unit the camera's AWB task programs, as a plain register file: the
// library's set-up writes windows, colour limits and factors; the module's own integration of
// the sensor plane reads them and writes the black levels and sums back.
#pragma once

#include <stdint.h>

#include <array>

#include "awb/AwbRecords.h"

class AwbLibrary;

class IntegDrv {
public:
    struct Area {
        int16_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // right and bottom exclusive
    };

    explicit IntegDrv(AwbLibrary& library) : m_library(library) {}

    void SetSensorArea(int16_t x, int16_t y, int16_t width, int16_t height);
    // Window set-up on the sensor area (mode 0) or the never-set alternative area (mode 3);
    // both return the bottom of the block area.
    int SetWindowMode0(uint16_t scale, int placement) { return SetWindow(scale, placement, m_sensor, false); }
    int SetWindowMode3(uint16_t scale, int placement) { return SetWindow(scale, placement, m_alternative, true); }
    int SetWindowOther(uint16_t, int) { return 0; }
    void GetIntegArea(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const;
    void GetBlockArea(int16_t* x, int16_t* y, int16_t* width, int16_t* height) const;
    uint32_t GetPixelCount() const;
    uint32_t GetPixelCountLessRow() const;

    void SetColorLimits(const std::array<int16_t, 13>& limits) { m_colorLimits = limits; }
    const std::array<int16_t, 13>& GetColorLimits() const { return m_colorLimits; }
    void SetZoneBounds(const std::array<int16_t, 11>& bounds) { m_zoneBounds = bounds; }
    const std::array<int16_t, 11>& GetZoneBounds() const { return m_zoneBounds; }
    void SetLocusLimits(int16_t upper, int16_t lower) { m_locusUpper = upper, m_locusLower = lower; }
    void GetLocusLimits(int16_t* upper, int16_t* lower) const { *upper = m_locusUpper, *lower = m_locusLower; }
    void SetBlackLevel(const std::array<uint16_t, 4>& levels) { m_blackLevel = levels; }
    const std::array<uint16_t, 4>& GetBlackLevel() const { return m_blackLevel; }
    void SetLevelOffsets(const std::array<uint16_t, 4>& offsets) { m_levelOffsets = offsets; }
    const std::array<uint16_t, 4>& GetLevelOffsets() const { return m_levelOffsets; }
    void SetChannelFactors(const std::array<uint16_t, 4>& factors) { m_channelFactors = factors; }
    const std::array<uint16_t, 4>& GetChannelFactors() const { return m_channelFactors; }
    void SetRefLevel(uint16_t level) { m_refLevel = level; }
    uint16_t GetRefLevel() const { return m_refLevel; }
    void SetCoordOffsets(int16_t x, int16_t y) { m_xOffset = x, m_yOffset = y; }
    void GetCoordOffsets(int16_t* x, int16_t* y) const { *x = m_xOffset, *y = m_yOffset; }
    void SetBlockSums(const AwbBlockSumTable& sums) { m_blockSums = sums; }
    const AwbBlockSumTable& GetBlockSums() const { return m_blockSums; }
    void SetZoneSums(const AwbZoneSumTable& sums) { m_zoneSums = sums; }
    const AwbZoneSumTable& GetZoneSums() const { return m_zoneSums; }
    void SetInnerZoneSums(const AwbZoneSumTable& sums) { m_innerZoneSums = sums; }
    const AwbZoneSumTable& GetInnerZoneSums() const { return m_innerZoneSums; }

    // The measurement happens through the playback interface: starting and stopping only
    // close the camera's protocol, and the completion routine is never called.
    using Completion = void (*)(AwbLibrary&, uint8_t* flag);
    static int Commit(int16_t, int16_t) { return 0; }
    static int StartMode0(Completion, uint8_t*) { return 0; }
    static int StartMode3(Completion, uint8_t*) { return 0; }
    static int StartOther(Completion, uint8_t*) { return 0; }
    static int Stop() { return 0; }
    static int StopMode2() { return 0; }

private:
    int SetWindow(uint16_t scale, int placement, const Area& from, bool alternative);
    // The window as a share of the generation's fixed integration area; the block-rows code.
    int SetShareWindow(uint16_t scale, int placement);

    AwbLibrary& m_library;
    Area m_sensor, m_alternative, m_integ, m_block;
    std::array<int16_t, 13> m_colorLimits{};
    std::array<int16_t, 11> m_zoneBounds{};
    int16_t m_locusUpper = 0, m_locusLower = 0;
    std::array<uint16_t, 4> m_blackLevel{}, m_levelOffsets{}, m_channelFactors{};
    uint16_t m_refLevel = 0;
    int16_t m_xOffset = 0, m_yOffset = 0;
    AwbBlockSumTable m_blockSums;
    AwbZoneSumTable m_zoneSums, m_innerZoneSums;
};
