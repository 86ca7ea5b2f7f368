// The module-side driver of the AWB library for every develop: it loads the library with the
// camera's data and the develop's settings, asks it for the gains the white-balance setting
// selects, writes them once into the develop parameter block and has the colour result laid
// out. Results: 0, 2 (a library call failed), 96 (a setting refused) or a code of the plane.
#pragma once

#include <stdint.h>

#include <functional>

#include "awb/AwbGeneration.h"
#include "awb/qlAwbRecords.h"
#include "develop/qlDevelopRequest.h"
#include "info/qlDevelopInfo.h"
#include "qllStream.h"

class AwbLibrary;

// The library's light-source code of a develop white-balance setting: 0 with the code, 1 for
// the settings that set none (9 and -1), 96 for a setting outside the table.
int32_t qlAwbLightSourceCode(int32_t setting, int32_t* code);
// False for a develop code whose mode the generation does not have.
bool qlAwbHasModeFor(const AwbGeneration& generation, int32_t setting);
int32_t qlAwbSetParameters(AwbLibrary& library, const qlDevelopInfo& info, const int32_t sums[4],
                           const int32_t counts[4], int32_t setting);
int32_t qlAwbSetWbMode(AwbLibrary& library, int32_t setting);
// Evaluates the block's setting unless its done flag is set, then writes the gains (cell
// order) and the flag.
int32_t qlAwbEvaluate(AwbLibrary& library, qllStream* plane, const qlAwbGeometry& geometry,
                      const qlDevelopInfo& info, uint32_t key, const AwbWorkArea& work, qlcDevelopParams& block);
int32_t qlAwbRelease(AwbLibrary& library);

// What the white-balance preparation of a develop works on: the RAW object's parts.
struct qlAwbPreparation {
    AwbLibrary& library;
    qlDevelopInfo& info;
    uint32_t scrambleKey;
    int16_t& awbDone;  // 1 once the black level is measured, the plane integrated and subtracted
    int32_t* blackSums;
    int32_t* blackCounts;
    AwbWorkArea& work;
    int16_t* result;  // the 29 values of the colour result
    std::function<qllStream*(int32_t* status)> plane;
};

// The preparation's steps in order, stopping at the first failure.
int32_t qlAwbPrepareWhiteBalance(qlAwbPreparation& p, qlcDevelopParams& block);
