// The sharpening parameters of a develop: the parameter set chosen by the colour effect, the
// sharpness setting and the shooting code; the two amounts of the sharpness setting at the
// develop's scale; and the expansion and application of a gain-curve record.
#pragma once

#include <stdint.h>

class qlcImgData;
class qlcRawInfo;

enum {
    QL_APC_SETS = 16,
    QL_APC_SET_BYTES = 184,
    QL_APC_FIRST_SET = 74,
    QL_AMOUNT_ROWS = 11,
    QL_AMOUNT_ROW_BYTES = 16,
    QL_FIRST_AMOUNT_ROW = 5576,
    QL_APC_CURVE_ENTRIES = 65536
};

// Offsets, in words, of the records inside a parameter set.
enum qlApcSetWord {
    QL_APC_HAPC0_CURVE = 10, QL_APC_HAPC1_CURVE = 18, QL_APC_VAPC_CURVE = 26, QL_APC_RAPC_CURVE = 34,
    QL_APC_AAPC_CURVE = 42, QL_APC_FIRST_GAIN = 50, QL_APC_SECOND_GAIN = 63, QL_APC_BRIGHTNESS_CURVE = 79,
    QL_APC_CORING_REDUCTION = 88
};

typedef struct qlApcParamSet {
    int16_t words[QL_APC_SET_BYTES / 2];
} qlApcParamSet;

typedef struct qlApcGainCurve {
    int16_t coring, s1, b1, l2, s2, b2, s3, l3;
} qlApcGainCurve;

typedef struct qlSharpnessAmountRow {
    int16_t full1, full2, half1, half2, quarter1, quarter2, eighth1, eighth2;
} qlSharpnessAmountRow;

static_assert(sizeof(qlApcParamSet) == QL_APC_SET_BYTES, "parameter set");
static_assert(sizeof(qlApcGainCurve) == 16 && sizeof(qlSharpnessAmountRow) == 16, "sharpening records");

// The set index of the settings, or -1 when none applies; lowSharpnessSet as the codec switch.
int32_t qlApcSetIndex(int32_t effect, int32_t sharpness, int32_t shootingCode, bool lowSharpnessSet = false);
// The set of the current develop inside the RAW object's module table, or null.
const qlApcParamSet* qlSelectApcParams(const qlcRawInfo* raw);
// Fills table[0 ... count-1]; 96 when a break lies beyond the table.
int32_t qlMakeApcGainCurve(const qlApcGainCurve* curve, int32_t* table, int32_t count);
// destination = sign(d) x table[|brightness-scaled d| - coring x level], over lines and columns.
int32_t qlApplyApcGainCurve(int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn,
                            const int32_t* table, qlcImgData* source, qlcImgData* destination, qlcImgData* level,
                            int32_t divisor, int16_t coring, const qlcRawInfo* raw);
// The first and second amount of the sharpness setting at the develop's scale; 96 leaves both.
int32_t qlGetSharpnessAmount(int32_t* first, int32_t* second, const qlcRawInfo* raw);
// The same from the settings and the module table's amount rows; asTabulated as the codec switch.
int32_t qlSharpnessAmountOf(const qlSharpnessAmountRow rows[QL_AMOUNT_ROWS], int32_t sharpness, int32_t shootingCode,
                            int32_t scale, int32_t* first, int32_t* second, bool asTabulated = false);
// The same from one row: sharpness is the setting whose shooting-code-19 amounts at full scale
// are special (1 and 2).
int32_t qlSharpnessAmountOfRow(qlSharpnessAmountRow row, int32_t sharpness, int32_t shootingCode, int32_t scale,
                               int32_t* first, int32_t* second, bool asTabulated = false);
// The amounts a gain table of the sharpening is built with: those of qlGetSharpnessAmount, except
// that a module whose tables keep their own gains at full scale gets neither written there (0).
int32_t qlTableSharpnessAmount(int32_t* first, int32_t* second, const qlcRawInfo* raw);
// What the develop's shot adds to the amount of a luminance detail table whose record does not
// fix it (0 unless the codec's switch says so).
int32_t qlDetailAmountBoost(const qlcRawInfo* raw);
