// The camera's white-balance task as the library plays it: eight request slots, each raised by
// a request and stepped until done, and the evaluation sequencer that slot 4 runs one state
// per step, from the integration to the final gain set. It owns the conditions record that
// every other unit reads.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>

#include "awb/AwbRecords.h"

class AwbLibrary;

// A step result that ends a request sequence at once.
constexpr uint16_t AWB_SEQ_END = 14431;

class AWBtask {
public:
    explicit AWBtask(AwbLibrary& library) : m_library(library) {}

    // False when the driver buffers cannot be had.
    bool Init();
    void Exit();
    // False for a mode without an adjustment table.
    bool SetConditions(int mode, const AwbShootingMode& shooting, const AwbExposureRecord& exposure);
    void ClearRequest3() { m_requests[3] = 0; }
    void StartEvaluation();
    void StopEvaluation();
    int EnterResult(const AwbShootingMode& shooting, AwbExposureRecord& exposure);
    int EnterPlaybackResult(const AwbShootingMode& shooting, const AwbExposureRecord& exposure);
    int ApplyAndWait(const AwbShootingMode& shooting);
    int GetPresetGains(int shootingType, AwbGains* gains);
    void GetFinalGains(AwbGains* gains) const { *gains = m_finalPlayback; }
    int GetGainLimits(int16_t out[15]) const;
    void GetSensorRange(uint16_t out[4]) const;
    void SetTable(AwbAdjTable* table) { m_table = table; }
    uint16_t Step(int slot);

    // The light-source type of a shooting-mode type.
    static uint8_t MapType(int shootingType);
    bool EnterConditions(int mode, const AwbShootingMode& shooting, const AwbExposureRecord& exposure);
    // True once an evaluation has stored its develop gains since it was started.
    bool EvaluationFinished() const { return m_finished; }
    uint16_t SequencerState() const { return m_state; }

    AwbStatus status;

private:
    void RunState();
    void BrightnessAndScaling();
    void PlaybackSmoothing();
    void FreeLists() { m_lists.reset(); }

    AwbLibrary& m_library;
    std::array<uint16_t, 8> m_requests{};
    uint16_t m_state = 0;
    uint8_t m_currentType = 0, m_previousType = 255;
    std::optional<AwbLists> m_lists;
    AwbGains m_current, m_flash, m_zone, m_lowLight, m_finalDevelop, m_finalPlayback, m_lastPlayback;
    uint32_t m_zoneWeight = 0;
    uint16_t m_blackLevel[5] = {};
    // Results of the custom types; nothing in the module fills them.
    AwbGains m_type8Develop, m_type8Playback, m_type10Develop, m_type10Playback;
    AwbAdjTable* m_table = nullptr;
    bool m_finished = false;
};
