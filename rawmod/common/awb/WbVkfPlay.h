// The playback interface of the AWB library. Here: the temperature path (x to colour
// temperature and back, temperature and tint to gains) and the functions that hold a point
// inside the white-locus band a light-source type allows.
#pragma once

#include <stdint.h>

#include "awb/AwbRecords.h"

class AwbLibrary;

class WbVkfPlay {
public:
    explicit WbVkfPlay(AwbLibrary& library) : m_library(library) {}

    void SetLimitTable(AwbAdjTable* table, AwbStatus* status) { m_bind = {table, status}; }
    // The codec of the RAW file the library plays for.
    void SetCodec(uint32_t codec) { m_codec = codec; }
    uint32_t GetCodec() const { return m_codec; }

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
    int W(int word) const;
    int16_t PointX(int i) const;  // the sensor x of temperature point i
    int16_t PointT(int i) const { return int16_t(W(515 + i)); }
    // The x range of the status type's zones, within the integration range.
    void ZoneLimitedRange(int zoneKind, bool alternativeSet, int16_t* lo, int16_t* hi) const;

    AwbLibrary& m_library;
    AwbBinding m_bind;
    uint32_t m_codec = 0;
};
