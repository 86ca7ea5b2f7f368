// The auto white balance of the later compact generation (EC119_121, EC131_129): the shared
// library (AwbLibrary) read through this generation's 837-word adjustment table, with the ways
// in which its units decide differently switched on, and the module-side driver of its develops.
//
// What a module of the generation uses of it, all on one AwbLibrary built on the generation:
// the white locus and the limits (WbCtrl::LocusY, GetXMin, GetXMax, GetIntegBandUpper), the
// flash presets and the mix of flash and ambient light (AWBadj::GetFlashPreset, GetFlashGains,
// MixFlashAmbient), the weighted block level (AWBadj::WeightedBlockLevel), the integration
// start (IntegDrv::StartMode0, StartMode3), the click and custom gains (WbVkfPlay::GetSpotGains,
// GetWbGains), and the driver's geometry, setting and click integration below.
#pragma once

#include <stdint.h>

#include <span>

#include "awb/AwbGeneration.h"
#include "awb/qlAwbDriver.h"
#include "awb/qlAwbRecords.h"
#include "develop/qlWhiteBalanceLibrary.h"
#include "info/qlDevelopInfo.h"

// The generation of a module: the word map, flash presets, switches and integration area of the
// compact generation over the module's own sensor-row patterns.
AwbGeneration qlCompactAwbGeneration(std::span<const AwbCodecRows> codecs);
// Where the generation's tables keep their words up to the end of the two colour sets (file
// word 762): the same place in the 837-word table and in the longer ones of later cameras.
std::span<const AwbWordRange> qlCompactAwbLeadingWords();

// The sensor-row pattern of the generation for a codec: rows 0 and 1 of every four, a block
// row code per 32 rows, blocks four times the row code high.
constexpr AwbCodecRows qlCompactAwbRows(uint32_t codec)
{
    return {codec, false, 15, 3, 32, 4, 1, 32};
}

// The white-sample key of the generation's cameras.
constexpr uint32_t kCompactWhiteSampleKey = 0x6D2B79F5;

// The camera's 118-byte white sample as an 8 x 8 patch (rows of eight): 12-bit samples, or the
// 10-bit form (word 5 = 10) whose first two samples of a row are 0. Always 0; a record that asks
// for more than it holds is unscrambled and read only as far as it goes.
int32_t qlCompactUnpackWhiteSample(const uint8_t* record, uint32_t key, uint16_t patch[64]);
// Per-channel sums and counts of the white sample less its black level; the 10-bit form counts
// its first six rows and three eighths of its samples. 96 when a channel counts no sample, or
// the record's patch does not fit 8 x 8.
int32_t qlCompactIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t* record, uint32_t key);

// The develop's white-balance setting through the generation's library: -1 (click) and 0 run the
// auto sequence, 1-5 the presets, 6, 15 and 16 custom, 14 the further preset; 96 for any other
// setting (9 and 17 among them) before the library is called, 2 when the library fails.
int32_t qlCompactAwbSetWbMode(const AwbGeneration& generation, void* state, int32_t setting);

// The colour result of the develop's four gains (channels 1, 0, 3, 2); after a click the library
// finishes its own sequence and the colour result is that of the gains it applies (the block
// keeps the click's gains). 2 when the library fails.
int32_t qlCompactAwbColourResult(const AwbGeneration& generation, void* state, const int32_t gains[4],
                                 int16_t result[29]);

namespace compactawb {

// The strip counted to its last column, where it fits the sensor.
void WidenStrip(qlAwbGeometry* geometry);

template <const AwbGeneration& G>
int32_t SetupGeometry(void* state, const qlDevelopInfo* info, qlAwbGeometry* out)
{
    if (const int32_t s = awbdriver::SetupGeometry(G, state, info, out))
        return s;
    WidenStrip(out);
    return 0;
}

template <const AwbGeneration& G>
int32_t SetWbMode(void* state, int32_t setting)
{
    return qlCompactAwbSetWbMode(G, state, setting);
}

template <const AwbGeneration& G>
int32_t ColourResult(void* state, const int32_t gains[4], int16_t result[29])
{
    return qlCompactAwbColourResult(G, state, gains, result);
}

// The generation has no colour-matrix option.
inline int32_t WithoutMatrixOption(void*, int32_t) { return 0; }

}  // namespace compactawb

// The white-balance library of a module of the generation, for its profile; Colour gives the
// colour result of the develop's gains.
template <const AwbGeneration& G,
          int32_t (*Colour)(void*, const int32_t[4], int16_t[29]) = &compactawb::ColourResult<G>>
inline const qlWhiteBalanceLibrary kCompactWhiteBalance = {
    awbdriver::kStateBytes,
    &compactawb::SetupGeometry<G>,
    &awbdriver::MeasureBlackLevel,
    &awbdriver::Binding<kCompactWhiteSampleKey, G>::SetParameters,
    &awbdriver::Binding<kCompactWhiteSampleKey, G>::IntegrateBlocks,
    &awbdriver::SubtractBlackLevel,
    &compactawb::SetWbMode<G>,
    &compactawb::WithoutMatrixOption,
    &awbdriver::Binding<kCompactWhiteSampleKey, G>::Evaluate,
    Colour,
    &awbdriver::Binding<kCompactWhiteSampleKey, G>::Release,
    awbdriver::kWorkBytes,
};
