// The sharpening settings of the later compact generation: the parameter set of a develop chosen
// by the colour effect, the custom effect's level (-1, 0, +1) and the camera's sharpening code,
// and the two sharpness amounts at the develop's scale from one of four amount rows of the
// built-in table chosen by the same settings. A module of the generation names these rules in
// its profile; every stage that asks for a set or an amount then gets them.
#pragma once

#include <stdint.h>

#include "colour/qlApcParams.h"
#include "qlRawModProfile.h"

// The set index for colour effect, custom level and sharpening code, or -1 when none applies.
// Codes 0 and 15 ... 19 are known; code 0 gives set 0 for every known effect. Effects 0 ... 6
// are known, and 100 as a second name of the custom effect 6 where the module accepts it.
int32_t qlCompactApcSetIndex(int32_t effect, int32_t level, int32_t code, bool effect100IsCustom);

// The amount row (of the reference's eleven) for colour effect and custom level, or -1: 7 for
// effects 0, 1, 2, 4 and 5 and the custom level 0, 5 for effect 3, 9 and 2 for the custom
// levels +1 and -1.
int32_t qlCompactAmountRow(int32_t effect, int32_t level);

// The set of the develop in the RAW object's module table, or null.
const qlApcParamSet* qlSelectApcParamsCompact(const qlcRawInfo* raw);
// The same, with effect 100 taken as the custom effect.
const qlApcParamSet* qlSelectApcParamsCompact100(const qlcRawInfo* raw);
// The first and second amount of the develop's settings at its scale; 96 (neither written) for
// settings without an amount row, or at scales of 1024 and above for a code outside 15 ... 19.
int32_t qlGetSharpnessAmountCompact(int32_t* first, int32_t* second, const qlcRawInfo* raw);

// The rules as a profile names them; the gain tables keep their records' gains at full scale.
extern const qlSharpeningRules kCompactSharpening;
