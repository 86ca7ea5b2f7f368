// The module-side integration of the decoded sensor plane for the AWB library: the geometry,
// the black level of the optical-black strip, the block and zone statistics of every
// light-source mode, the subtraction of the black level, and the small pixel sets of click
// and custom white balance. The plane stream holds full sensor rows of 16-bit samples.
// Results: 0, 2 (a library call failed), 3 (no memory), 96 (refused input) or a stream code.
#pragma once

#include <stdint.h>

#include "awb/qlAwbRecords.h"
#include "info/qlDevelopInfo.h"
#include "qllStream.h"

class AwbLibrary;

// Fills the geometry and clears bit 0 of the strip's top and bottom in the information; 96
// when the active area or the strip does not lie inside the sensor.
int32_t qlAwbSetupGeometry(qlDevelopInfo& info, qlAwbGeometry* geometry);
// Per-channel sums and counts of the optical-black strip.
int32_t qlAwbMeasureBlackLevel(const qlAwbGeometry& geometry, qllStream* plane, int32_t sums[4], int32_t counts[4]);
int32_t qlAwbIntegrateBlocks(AwbLibrary& library, const qlAwbGeometry& geometry, const qlDevelopInfo& info,
                             qllStream* plane, AwbWorkArea* work);
int32_t qlAwbIntegrateAllModes(AwbLibrary& library, qllStream* plane, AwbWorkArea* work, int width, int height,
                               const qlDevelopInfo& info);
// How a generation's integration counts a cell (AwbGenerationSwitches).
struct AwbPlaneCounting {
    bool innerAlsoPlain = false;      // a cell of the inner window in the plain zone too
    bool blockByScaledLevel = false;  // the block test on the factored level, as the zones'
    bool windowRowsInFours = false;   // the window's first and last rows raised to multiples of 4
    bool modesApart = false;          // a pass per mode into its own table, its grid never overrun
};
// One pass over the plane for every mode (the reference way: by mode 0's window, grid and
// settings, into block table 0), or with modesApart one pass per mode into its own table
// (AwbGenerationSwitches::integrationModesApart).
int32_t qlAwbIntegratePlane(AwbWorkArea* work, const AwbIntegRecord records[kAwbModes], qllStream* plane,
                            int divisor, int width, int height, int blockRowFactor, int planeRowsPerRow = 1,
                            AwbPlaneCounting counting = {});
// A block's four channel levels through the integration's colour matrix: each output the halved
// pair sums of its row's four terms, clamped to 0 ... 2047. Four rows at once where the
// processor has AVX2.
void qlAwbConvertBlockColor(const int32_t in[4], int32_t out[4], const uint8_t sign[16], const uint8_t shift[16],
                            const uint8_t enable[16]);
// The same a term at a time whatever the processor: the wide form's plain twin.
void qlAwbConvertBlockColorPlain(const int32_t in[4], int32_t out[4], const uint8_t sign[16],
                                 const uint8_t shift[16], const uint8_t enable[16]);
// About (a - b) * 1024 / c, without a division.
int32_t qlAwbApproxRatio(int32_t a, int32_t b, int32_t c);
// Subtracts each channel's black level from the whole plane; on any failure the plane keeps
// the samples it had.
int32_t qlAwbSubtractBlackLevel(const qlAwbGeometry& geometry, qllStream* plane, const int32_t sums[4],
                                const int32_t counts[4]);
// The 20 x 20 patch around a click point (column << 16 | row from the active area's origin), or
// with the point as its top-left corner.
int32_t qlAwbIntegrateSpot(qllStream* plane, int32_t sums[4], int32_t counts[4], const qlAwbGeometry& geometry,
                           int32_t point, bool fromCorner = false);
// The camera's white sample: 118 bytes, its pixel words scrambled with the module's key.
int32_t qlAwbUnpackWhiteSample(const uint8_t record[118], uint32_t key, uint16_t samples[64]);
int32_t qlAwbIntegrateWhiteSample(int32_t sums[4], int32_t counts[4], const uint8_t record[118], uint32_t key);

// How a camera family stores its white sample: the record's size, the bits of a sample, the
// word of the first of the four black levels and what a black level counts in samples.
struct qlAwbWhiteSampleForm {
    int recordBytes;
    int bits;         // 12: four samples in three words; 10: eight samples in five words
    int blackWord;
    int blackFactor;
};
constexpr qlAwbWhiteSampleForm kAwbWhiteSample12 = {118, 12, 55, 4};
constexpr qlAwbWhiteSampleForm kAwbWhiteSample10 = {102, 10, 47, 1};

// The same for a record of that form (recordBytes long): 96 for a record whose size words do
// not fit its form, and in the integration for a channel that no sample reaches.
int32_t qlAwbUnpackWhiteSampleOf(const qlAwbWhiteSampleForm& form, const uint8_t* record, uint32_t key,
                                 uint16_t samples[64]);
int32_t qlAwbIntegrateWhiteSampleOf(const qlAwbWhiteSampleForm& form, int32_t sums[4], int32_t counts[4],
                                    const uint8_t* record, uint32_t key);
