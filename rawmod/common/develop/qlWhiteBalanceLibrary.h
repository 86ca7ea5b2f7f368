// The white-balance library a module is built with, as the preparation of a develop calls it:
// black level and block integration of the decoded plane once per prepared period, then the
// settings, the gains and the colour result for every develop. A module names its library in
// its profile; the library keeps what it needs between the calls of one preparation in the
// zero-filled state block the driver hands to every call (the module has no other storage).
#pragma once

#include <stdint.h>

#include "info/qlDevelopInfo.h"
#include "qllStream.h"

// What the white-balance functions share of the sensor record for one preparation.
#include "awb/qlAwbRecords.h"

struct qlWhiteBalanceLibrary {
    uint32_t stateBytes;  // the size of the state block of one preparation
    int32_t (*setupGeometry)(void* state, const qlDevelopInfo* info, qlAwbGeometry* out);
    int32_t (*measureBlackLevel)(void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                                 qllStream* plane, int32_t sums[4], int32_t counts[4]);
    int32_t (*setParameters)(void* state, const qlDevelopInfo* info, const int32_t sums[4],
                             const int32_t counts[4], int32_t wbSetting);
    int32_t (*integrateBlocks)(void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                               qllStream* plane, const int32_t sums[4], const int32_t counts[4], int32_t wbSetting,
                               uint8_t* workArea);
    int32_t (*subtractBlackLevel)(void* state, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                                  qllStream* plane, const int32_t sums[4], const int32_t counts[4]);
    int32_t (*setWbMode)(void* state, int32_t wbSetting);
    int32_t (*setMatrixOption)(void* state, int32_t option);
    // Writes the flag (1) and the four gains of the block's white-balance result; body is the
    // 300-byte parameter body.
    int32_t (*evaluate)(void* state, qllStream* plane, qlAwbGeometry* geometry, const qlDevelopInfo* info,
                        int16_t* wbResult, const uint8_t* body, uint8_t* workArea);
    // Null: the framework's standard colour result.
    int32_t (*colourResult)(void* state, const int32_t gains[4], int16_t result[29]);
    int32_t (*release)(void* state);
    // The size of the work area of the integration statistics, which the RAW object keeps
    // from the first preparation to the next release of the caches.
    uint32_t workBytes = 18432;
};
