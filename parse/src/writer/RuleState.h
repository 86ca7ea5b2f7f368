// What the runtime-property rules leave for the record rules that follow them.
#pragma once

#include <cstdint>

#include "writer/PropertyRules.h"

struct qlRuleState {
    bool focalWritten = false;  // id 4
    bool unitWritten = false;   // id 20
    uint16_t old25 = 0;         // element 25 of the settings array before id 20
    uint16_t oldFocal1 = 0;     // element 1 of the focal-length array before the list
    double f22 = 0;             // the float of id 22, which the exposure bias adds
    bool shutterWritten = false, apertureWritten = false, biasWritten = false;  // ids 47, 48, 49
};

void qlApplyRuntimeRules(qlWriteTargets& targets, const qlRuntimeTypeProperty* const* list, qlRuleState& state);
void qlApplyExifRecords(qlWriteTargets& targets, const qlWriteInputs& in, const qlRuleState& state);
void qlApplyHeapRecords(qlWriteTargets& targets, const qlWriteInputs& in);
