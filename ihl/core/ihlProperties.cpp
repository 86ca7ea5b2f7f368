/*
 * Answers one property of an image as a whole record, header included. A request goes to the
 * computed reader of its id when there is one, otherwise to the general read, which asks the
 * object's cache first and then parses the file again into private records and streams. The cache,
 * its flags and the RAW object live in the ImageObject and are shared by these functions.
 * AnswerProperty and ReadGeneralProperty do not prepare the image at their start, so PrepareImage
 * has to run before them, as ReadProperty does. Develop parameters bypass records altogether and
 * come straight from the develop library of the image's line.
 */
#include "ihlProperties.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "ihlCameraLine.h"
#include "ihlImageHandling.h"
#include "ihlLineTables.h"
#include "ihlStreamAccess.h"

namespace ihl {

namespace {

constexpr uint32_t kPropertyStreamSize = 20480;
constexpr uint32_t kStreamGrowth = 20480;
constexpr uint16_t kCompareParameterSet = 5;

// The parameters-changed record is filled once, from the develop library's comparison with the
// values at capture.
int32_t fillParametersChanged(ImageObject& object)
{
    // The false means no RAW object is made just for this question; without an existing one the
    // answer is simply 0.
    if (int32_t status = PrepareImage(&object, false); status != 0)
        return status;
    uint16_t changed = 0;
    if (object.rawObject != 0) {
        auto compare = SlotOf<qlDevCompareParamValuesFn*>(LineOf(object), kSlotDevelopCompareParamValues);
        if (compare == nullptr)
            return IHL_ERR_NOT_BOUND;
        const int32_t status = compare(RawHandle(object.rawObject), kCompareParameterSet, 0);
        // Codes 81 and 98 are not passed on as errors but count as changed, like a non-zero status
        // in general. Status 0 caches 0, status 81 caches 1, and status 5 goes back to the caller
        // with nothing cached.
        const int32_t code = status & 0xFFFF;
        if (code != 0 && code != 81 && code != 98)
            return status;
        changed = status != 0 ? 1 : 0;
    }
    SetCachedValue(object, IHL_PROP_PARAMETERS_CHANGED, &changed, sizeof changed);
    return 0;
}

bool answerFromCache(ImageObject& object, uint16_t id, PropertyAnswer& answer)
{
    if (object.cached == 0 || !IsCached(object, id))
        return false;
    if (object.headerOnly != 0 && id != IHL_PROP_IMAGE_KIND && id != IHL_PROP_IMAGE_SIZE)
        return false;
    // The marker works once: it overwrites the cached value with 0 and is cleared, so a value
    // cached later is answered as it is.
    if (id == IHL_PROP_PARAMETERS_CHANGED && object.atCaptureMarker == 1) {
        const uint16_t unchanged = 0;
        SetCachedValue(object, id, &unchanged, sizeof unchanged);
        object.atCaptureMarker = 0;
    }
    const CachedSlot slot = CachedRecordOf(object, id);
    answer.SetRecord(slot.record, QL_PROPERTY_HEADER_SIZE + slot.dataSize);
    return true;
}

// Third stream first, then second, then first.
bool fileProperty(PrivateStream streams[3], uint16_t id, PropertyAnswer& answer)
{
    for (int i = 2; i >= 0; --i) {
        std::vector<uint8_t> run;
        // A stream that was never created is skipped, which happens for id 265, where just the
        // third one exists.
        if (streams[i].get() == nullptr || StreamContent(streams[i].get(), run) != 0)
            continue;
        if (const uint8_t* record = FindRecord(run.data(), static_cast<uint32_t>(run.size()), id)) {
            // SetRecord copies the bytes, so the answer outlives run.
            answer.SetRecord(record, RecordSize(record));
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t ReadGeneralProperty(ImageObject& object, uint16_t id, PropertyAnswer& answer)
{
    if (id == 262 && object.cached != 0 && IsRawKind(CachedKind(object)))
        return IHL_ERR_NOT_FOUND;
    // This has to come before the cache lookup, which then finds the value just stored.
    if (id == IHL_PROP_PARAMETERS_CHANGED && !IsCached(object, id)) {
        if (int32_t status = fillParametersChanged(object); status != 0)
            return status;
    }
    if (answerFromCache(object, id, answer))
        return 0;

    ParseRecords records{};
    PrivateStream streams[3];
    PropertyStreams used;
    for (int i = 0; i < 3; ++i) {
        if (id == 265 && i != 2)
            continue;
        if (int32_t status = streams[i].Create(kPropertyStreamSize, kStreamGrowth); status != 0)
            return status;
        used.stream[i] = streams[i].get();
    }
    // The object is parsed already, so this parse reads the file again into private records
    // and leaves the cache, and the values a client changed in it, as they are.
    if (int32_t status = ParseDriver(object, records.Targets(), used, ValueMode::Internal); status != 0)
        return status;

    // Record fields win over the streams, which are searched only when the id is no field.
    if (!RecordFieldProperty(id, records, answer) && !fileProperty(streams, id, answer)) {
        if (id != 265)
            return IHL_ERR_NOT_FOUND;
        const uint16_t none = 0;
        answer.Set(265, &none, sizeof none);
    }
    // A thumbnail size of 0 by 0 becomes 160 by 120. U32 also gives 0 for missing data, so a
    // record too short to hold either value gets the standard size too.
    if (id == IHL_PROP_THUMBNAIL_SIZE && answer.U32(0) == 0 && answer.U32(4) == 0) {
        const uint32_t standard[2] = {160, 120};
        answer.Set(id, standard, sizeof standard);
    }
    if (object.headerOnly != 0 && id != IHL_PROP_IMAGE_SIZE && id != IHL_PROP_IMAGE_KIND)
        return IHL_ERR_NOT_FOUND;
    // An empty answer has id 0 and so fails here as well.
    if (answer.Id() != id)
        return IHL_ERR_NOT_FOUND;
    return 0;
}

int32_t AnswerProperty(ImageObject& object, uint16_t id, uint32_t capacity, PropertyAnswer& answer)
{
    if (ComputedReader reader = ComputedReaderOf(id))
        return reader(object, id, capacity, answer);
    return ReadGeneralProperty(object, id, answer);
}

int32_t ReadProperty(ImageObject& object, uint16_t id, PropertyAnswer& answer)
{
    if (int32_t status = PrepareImage(&object, false); status != 0)
        return status;
    return AnswerProperty(object, id, 0, answer);
}

int32_t GetDevelopParamValue(ImageObject& object, int32_t set, uint32_t item, int32_t* value)
{
    if (int32_t status = PrepareImage(&object, true); status != 0)
        return status;
    // PrepareImage can succeed without a RAW object, since only RAW images get one.
    if (object.rawObject == 0)
        return IHL_ERR_NOT_SUPPORTED;
    auto get = SlotOf<qlDevGetParamValueFn*>(LineOf(object), kSlotDevelopGetParamValue);
    if (get == nullptr)
        return IHL_ERR_NOT_BOUND;
    return get(RawHandle(object.rawObject), static_cast<uint32_t>(set), item, value);
}

}  // namespace ihl
