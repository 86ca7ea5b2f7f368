// The develop parameters of an EC223 develop that come from the file's tuning records: the base
// pass that lays out the 636-word block the stages read by index, and the adjustments of the
// luminance-mix record, the effect levels, the brightness tables and the sharpening levels by
// scale. The module holds only the tables and constants of the layout; every other value is
// maker-note data of the file.
#pragma once

#include <stdint.h>

#include "qlEC223DevelopElements.h"
#include "qlEC223DevelopInfo.h"
#include "qlEC223UserParams.h"

namespace ec223 {

// The three tuning records the parameter computation reads, as the develop context hands them
// over: a missing one is a null pointer.
struct qlParamSource {
    int16_t word0 = 1, word1 = 1, size = 20, codec = 0x223;
    const uint8_t* tuningA = nullptr;
    const uint8_t* tuningB = nullptr;
    const uint8_t* tuningC = nullptr;
};

// The source over a develop information's records.
qlParamSource qlParamSourceOf(const qlVK2developInfo& info);

// 98 when either pointer is null, 100 when the capacity is below the length, else the length's
// bytes are copied and 0 returned.
int32_t qlCopyChecked(void* destination, uint32_t capacity, const void* source, uint32_t length);

// The sensitivity column (0 ... 5) of camera settings word 16; -1 for a code outside the map.
int32_t qlSensitivityColumn(int16_t isoCode);

// The step map of the colour styles: 0 -> 0, +1 ... +5 -> 5 ... 1, -1 ... -5 -> 6 ... 10; -1 for
// a step outside -5 ... +5.
int32_t qlStepRecord(int32_t step);

// The records a colour effect takes: c of the 32-byte, b of the 188- and 48-byte, s of the 240-
// and 24-byte records; false for an effect or step outside the maps.
bool qlEffectRecords(const qlEC223UserParams& user, int32_t* c, int32_t* b, int32_t* s);

// The sum of the colour record's light words (bytes 636, 640, 644, 648, 656, 668).
int32_t qlLevelSum(const uint8_t* wbData);

// Fills the block from the tuning records; sets tuningA word 2351 to 768 in info (it lasts for
// the RAW object). 0; 96 for an ISO code, effect or step outside the maps; a copy's status.
int32_t qlBuildBaseDevelopParams(const qlEC223UserParams& user, const qlParamSource& source, qlVK2developInfo& info,
                                 int32_t* developParams);

// Replaces the luminance-mix record by the one the shot's sensitivity, the colour record's
// ratio and the light sum select (colour effects 0, 7 ... 12 and 100). 0 or 96, or the copy's
// status.
int32_t qlSelectLumaMixRecord(const uint8_t* wbData, int32_t levelSum, const qlEC223UserParams& user,
                              const qlVK2developInfo& info, int32_t* developParams);

// Raises effect levels 4 and 0 by the light sum's place in the tuning's three tables; 96 for a
// table whose breakpoints leave the sum below the first.
int32_t qlAdjustEffectLevels(const uint8_t* tuningC, int32_t levelSum, int32_t* effectLevels);

// Holds effect levels 4 and 0 at least at the effect's floors (0 below them too); 96 for an
// effect or step outside the maps.
int32_t qlClampEffectLevels(const qlEC223UserParams& user, int32_t* effectLevels);

// Elements 579 ... 582 and 601 ... 604 from the brightness tables of tuningB at the shot's
// sensitivity column, interpolated by the shot's brightness for the automatic codes; 96 for an
// ISO code outside the map.
int32_t qlSetBrightnessParams(const uint8_t* tuningB, const qlVK2developInfo& info, int32_t* developParams);

// The sharpening gain scale and the sharpening-gain level below full scale.
void qlScaleApcLevels(const uint8_t* tuningB, int32_t scale, int32_t apcGainScale, int32_t lgGainLevel,
                      int32_t* apcGainScaleOut, int32_t* lgGainLevelOut);

}  // namespace ec223
