// The brightness-weighted gain of the luminance detail chain: a 1024-entry gain table built
// from a brightness gain record with the develop's sharpness amount, and the brightness index
// of a column of the luminance that selects its entry.
#pragma once

#include "colour/qlBrightnessGainTable.h"
#include "colour/qlColourStage.h"

// (Re)builds the table; 3 without memory, 96 without a parameter set for the develop or for a
// record whose breaks lie past the table, else the status of the sharpness-amount routine.
int32_t qlMakeDetailGainTable(qlTable<uint16_t>& table, const qlBrightnessGainRecord& record, const qlcRawInfo* raw);

// The record at a byte offset of the module table, or at a word of a parameter set.
qlBrightnessGainRecord qlGainRecordAt(const qlcRawInfo* raw, int byteOffset);

// The entry of the gain tables for column x of the luminance line y scaled by f: the column
// alone at the two columns of each edge, elsewhere the five-tap 1-2-2-2-1 mean.
int32_t qlBrightnessIndex(const int32_t* y, int32_t x, int32_t L, int32_t R, double f);
// The same of every column L ... R into index[L ... R], four columns at a time where the
// processor has AVX2 (the same double sums in the same order).
void qlBrightnessIndexLine(const int32_t* y, int32_t L, int32_t R, double f, int32_t* index);
// One column at a time whatever the processor: the wide loop's plain twin.
void qlBrightnessIndexLinePlain(const int32_t* y, int32_t L, int32_t R, double f, int32_t* index);
