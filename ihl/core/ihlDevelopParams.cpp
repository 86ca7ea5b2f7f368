/*
 * Passes develop-parameter calls on to the library of the image's line, looked up by slot, and
 * tracks whether the parameters still stand as captured. The calls that take an image prepare it
 * first and stop if that fails. Setting a value clears object.atCaptureMarker and resetting sets
 * it to 1; reflecting with direction 0 then turns a cleared marker into a cached
 * parameters-changed value of 1. Setting a value does not itself write that property.
 */
#include "ihlDevelopParams.h"

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlParse.h"
#include "ihlProperties.h"

namespace ihl {

namespace {

constexpr uint32_t kWhiteBalanceItem = 0x1001;
constexpr uint32_t kColourTemperatureItem = 0x7002;
constexpr int32_t kAutomatic = -1;
constexpr uint32_t kSpatialItems[] = {0x200A, 0x200E, 0x400B, 0x4014};

}  // namespace

int32_t IsSupportParamItem(ImageObject& object, uint32_t item, uint32_t* answer)
{
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    if (object.rawObject == 0) {
        *answer = 0;
        return 0;
    }
    auto support = SlotOf<qlDevIsSupportParamItemFn*>(LineOf(object), kSlotDevelopIsSupportParamItem);
    // On this return *answer has not been written, so a caller must check the status before
    // reading it.
    if (support == nullptr)
        return IHL_ERR_NOT_BOUND;
    return support(RawHandle(object.rawObject), item, answer);
}

int32_t SetParamValue(ImageObject& object, uint32_t item, intptr_t value)
{
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    if (object.rawObject == 0)
        return IHL_ERR_NOT_SUPPORTED;
    const Line line = LineOf(object);
    auto set = SlotOf<qlDevSetParamValueFn*>(line, kSlotDevelopSetParamValue);
    if (set == nullptr)
        return IHL_ERR_NOT_BOUND;
    if (line == Line::Second) {
        // A colour temperature only counts while the white balance is not automatic, and setting
        // automatic again must not count as a change.
        if (item == kColourTemperatureItem) {
            if (int32_t status = set(RawHandle(object.rawObject), kWhiteBalanceItem, kAutomatic); status != 0)
                return status;
        } else if (item == kWhiteBalanceItem && value == kAutomatic) {
            auto get = SlotOf<qlDevGetParamValueFn*>(line, kSlotDevelopGetParamValue);
            if (get == nullptr)
                return IHL_ERR_NOT_BOUND;
            // Starts at 0, which differs from kAutomatic, so a get that leaves it untouched falls
            // through to the set below.
            int32_t current = 0;
            const int32_t status = get(RawHandle(object.rawObject), 1, kWhiteBalanceItem, &current);
            // Returning here skips both the set and the clearing of atCaptureMarker, so automatic
            // over automatic leaves an at-capture image at capture.
            if (current == kAutomatic)
                return status;
        }
    }
    const int32_t status = set(RawHandle(object.rawObject), item, value);
    object.atCaptureMarker = 0;
    return status;
}

int32_t ReflectParamValues(ImageObject& object, uint32_t direction)
{
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    int32_t status = 0;
    if (object.rawObject != 0 && LineOf(object) == Line::First) {
        // An unbound slot is no error here, unlike in SetParamValue: status stays 0 and the
        // property step still runs, as it does for the second line.
        if (auto reflect = SlotOf<qlDevReflectParamValuesFn*>(Line::First, kSlotDevelopReflectParamValues))
            status = reflect(RawHandle(object.rawObject), direction);
    }
    if (direction != 0)
        return status;
    // The answer is not used; a failed read ends the call before the marker is looked at.
    if (!IsCached(object, IHL_PROP_PARAMETERS_CHANGED)) {
        PropertyAnswer answer;
        if (int32_t read = ReadProperty(object, IHL_PROP_PARAMETERS_CHANGED, answer); read != 0)
            return read;
    }
    // With the marker set, the cached value is left as it is rather than written to 0.
    if (object.atCaptureMarker == 0) {
        const uint16_t changed = 1;
        SetCachedValue(object, IHL_PROP_PARAMETERS_CHANGED, &changed, sizeof changed);
    }
    return status;
}

int32_t SetAllParamValueToAtCapture(ImageObject& object)
{
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    int32_t status = 0;
    if (object.rawObject != 0 && LineOf(object) == Line::First) {
        auto reset = SlotOf<qlDevSetAllParamValueToAtCaptureFn*>(Line::First, kSlotDevelopSetAllParamValueToAtCapture);
        if (reset != nullptr)
            status = reset(RawHandle(object.rawObject));
    }
    // Set for either line, and also without a RAW object, even when no library call was made.
    object.atCaptureMarker = 1;
    return status;
}

bool IsSpatialItemOfFirstLine(uint32_t item)
{
    for (uint32_t spatial : kSpatialItems) {
        if (item == spatial)
            return true;
    }
    return false;
}

}  // namespace ihl
