// The store of the gain set and colour parameters the library decided on, and the limit
// functions that turn the adjustment table and the conditions into the bounds of every AWB
// decision: x ranges per light-source type, the white locus y(x), the distances above and
// below it, and the zone range of a type. All values are chromaticity coordinates.
#pragma once

#include <stdint.h>

#include <array>

#include "awb/AwbRecords.h"

class AwbLibrary;

// The 44-byte colour-parameter record of a gain set.
struct AwbColorParams {
    std::array<int16_t, 22> w{};
};

class WbCtrl {
public:
    explicit WbCtrl(AwbLibrary& library) : m_library(library) {}

    // The completion routine, its data and the flag are the camera task's; nothing here calls
    // them.
    int SetGains(void (*completion)(void*), void* user, int ignored, int flag, uint16_t g0, uint16_t g1, uint16_t g2,
                 uint16_t g3);
    void GetGains(AwbGains* gains) const { *gains = m_gains; }
    int SetColorParams(int ignored, void (*completion)(void*), int ignored2, int ignored3, const AwbColorParams& record);
    int GetColorParams(AwbColorParams* record) const;
    static void GetOffsets(int16_t* a, int16_t* b);
    void SetTable(AwbAdjTable* table, AwbStatus* status) { m_bind = {table, status}; }

    int16_t GetXMin() const;
    int16_t GetXMax() const;
    int16_t GetClampXMin(int kind) const;
    int16_t GetClampXMax(int kind) const;
    int16_t GetFlashXMin(int16_t v) const;
    int16_t GetFlashXMax(int16_t v) const;
    int16_t LocusY(int16_t x) const;
    int16_t GetIntegBandUpper() const;
    int16_t GetIntegBandLower() const;
    int16_t GetClampBandUpper(int kind) const;
    int16_t GetClampBandLower(int kind, int16_t x) const;
    // Leaves first and last as they were for kinds and types without a range.
    void GetZoneRange(int type, int kind, uint8_t* first, uint8_t* last) const;

private:
    int W(int word) const;
    // Whether the flash limits take the words of light code 1.
    bool FlashOfLightCodeOne() const;
    // I(x0, x1, y0, y1, v) over table words.
    int16_t I(int x0, int x1, int y0, int y1, int16_t v) const;
    // The word of a light-source type in a limit table: types 1-5, then 9-11; -1 for auto.
    static int TypeWord(int type, int first15, int first911, int step911 = 1);
    int16_t LimitUpper(int16_t d) const;
    int16_t LimitLower(int16_t d) const;

    AwbLibrary& m_library;
    AwbBinding m_bind;
    AwbGains m_gains;
    std::array<int16_t, 21> m_colorParams{};
};
