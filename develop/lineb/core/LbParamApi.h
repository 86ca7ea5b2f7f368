// The parameter calls behind the exports: item and value enumeration and tests, reading from
// the three sets and the limit tables, setting the edit set, and whole-set moves.
#pragma once

#include <cstdint>

#include "LbRawObject.h"

namespace devlibb {

int32_t IsSupportParamItem(qlDevT_RAWObject* o, uint32_t item, uint32_t* answer);
int32_t GetSupportParamItemHead(qlDevT_RAWObject* o, uint32_t* item);
int32_t GetSupportParamItemNext(qlDevT_RAWObject* o, uint32_t* item);
int32_t GetSupportParamValueHead(qlDevT_RAWObject* o, uint32_t item, int32_t* value);
int32_t GetSupportParamValueNext(qlDevT_RAWObject* o, uint32_t item, int32_t* value);
int32_t IsSupportParamValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value, uint32_t* answer);
int32_t GetParamValue(qlDevT_RAWObject* o, uint32_t kind, uint32_t item, void* value);
int32_t SetParamValue(qlDevT_RAWObject* o, uint32_t item, intptr_t value);
int32_t ReflectParamValues(qlDevT_RAWObject* o, uint32_t direction);
int32_t SetAllParamValueToAtCapture(qlDevT_RAWObject* o);
int32_t CompareParamValues(qlDevT_RAWObject* o, uint32_t kindA, uint32_t kindB);
int32_t CopyClickWBCoefs(qlDevT_RAWObject* from, qlDevT_RAWObject* to);
int32_t WriteDevParamToRawEx(qlDevT_RAWObject* o, qllStream* rawFile);

// The plain at-capture reader (kind 0) of the families, with its gating.
int32_t ReadAtCapture(const qlDevT_RAWObject& o, uint32_t item, void* value);
// The plain reader of the edit or reflected set (families 1, 3, 5 and 6).
int32_t ReadSetDirect(const qlDevT_RAWObject& o, const qlDevT_ParamSet& set, uint32_t item, void* value);

}  // namespace devlibb
