/*
 * Whole-set operations on an object's edit set: exchanging it with the reflected set, refilling it
 * with the values at capture, comparing two sets and taking over another object's white-balance
 * areas.
 */
#include <cstring>

#include "DevParamSets.h"
#include "DevParamTables.h"

namespace devlib {

int32_t qlDevReflectParamValues(qlDevT_RAWObject* object, uint32_t direction)
{
    if (object == nullptr)
        return kErrNullObject;
    if (direction == 0)
        object->reflected = object->edit;
    else if (direction == 1)
        object->edit = object->reflected;
    else
        return kErrBadValue;
    return 0;
}

int32_t qlDevSetAllParamValueToAtCapture(qlDevT_RAWObject* object)
{
    if (object == nullptr)
        return kErrNullObject;
    if (object->info.family > 1)
        return Prefixed(kNotSupported);
    return Prefixed(AtCaptureValues(*object, object->edit));
}

int32_t qlDevCompareParamValues(qlDevT_RAWObject* object, uint32_t kindA, uint32_t kindB)
{
    if (object == nullptr)
        return kErrNullObject;
    return qlDevCompareSets(*object, kindA, kindB, true) == 1 ? 0 : Prefixed(kDifferent);
}

int32_t qlDevCopyClickWBCoefs(const qlDevT_RAWObject* from, qlDevT_RAWObject* to)
{
    if (from == nullptr || to == nullptr)
        return kErrNullObject;
    if (from->info.modelId != to->info.modelId)
        return Prefixed(kDifferent);
    auto copy = [&](uint32_t offset, uint32_t length) {
        std::memcpy(to->edit.bytes + offset, from->edit.bytes + offset, length);
    };
    // Both families' areas are copied whatever the object's family is; the 26 bytes at 666 follow
    // only for EC223.
    copy(ps::kF0WbArea, ps::kF0WbAreaSize);
    if (to->info.modelId == kModelEC223)
        copy(ps::kF0Ec223WbArea, ps::kF0Ec223WbAreaSize);
    copy(ps::kF1WbArea, ps::kF1WbAreaSize);
    // White balance -1 with no point set is the state in which ClickWhiteBalanceFamily0 and
    // ClickWhiteBalanceFamily1 keep the areas; any other white balance makes them drop the
    // coefficients.
    Set32(to->edit, ps::kF0WhiteBalance, -1);
    Set32(to->edit, ps::kF0ClickPoint, kNoPoint);
    Set32(to->edit, ps::kF1WhiteBalance, -1);
    Set16(to->edit, ps::kF1ClickFlag, 0);
    return 0;
}

}  // namespace devlib
