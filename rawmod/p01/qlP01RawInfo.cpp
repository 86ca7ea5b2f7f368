/*
 * Keeps one file's state between develops: the decoded plane, the tone-curve caches and the last
 * two develop records. The plane is decoded on first request and then reused until it is dropped.
 * A develop must be recorded before the replay question is asked, as that compares the two stored
 * records.
 */
#include "qlP01RawInfo.h"

#include <cstring>

#include "qlP01Decoder.h"
#include "qlP01PlaneStream.h"
#include "qlP01Status.h"
#include "streams/qlStreams.h"

namespace p01 {

qlcRawInfo::qlcRawInfo(qllStream* s, const qlP01DevelopInfo& i)
    : eighthCache(int32_t(i.imageInfo[0]), int32_t(i.imageInfo[1])),
      otherCache(int32_t(i.imageInfo[0]), int32_t(i.imageInfo[1])), info(i), source(s)
{
}

qlcRawInfo::~qlcRawInfo()
{
    DropPlane();
}

void qlcRawInfo::DropPlane()
{
    qlDisposeMemStream(sensorPlane, 1);
    sensorPlane = nullptr;
}

int32_t qlcRawInfo::UnFocus()
{
    eighthCache.Drop();
    otherCache.Drop();
    DropPlane();
    return 0;
}

int32_t qlcRawInfo::RecordDevelop(uint32_t mode, qlcDevelopRequest request, const uint8_t* params)
{
    // The last record has to move to the previous one before it is overwritten.
    previousMode = lastMode;
    std::memcpy(previousParams, lastParams, kParamsBytes);
    previousRequest = lastRequest;
    lastMode = mode;
    lastRequest = request;
    if (params)
        std::memcpy(lastParams, params, kParamsBytes);
    else
        std::memset(lastParams, 0, kParamsBytes);
    return 0;
}

bool qlcRawInfo::RepeatsLastDevelop() const
{
    // Both modes start at 0, so the first develop recorded never counts as a repeat.
    if (lastMode != 2 || previousMode != 2)
        return false;
    return qlSameDevelopIgnoringTone(lastParams, previousParams) &&
           std::memcmp(&lastRequest, &previousRequest, sizeof lastRequest) == 0;
}

qllStream* qlcRawInfo::GetSensorPlane(qlAwbGeometry geometry, int32_t* status)
{
    // On this path status is not written and geometry is not used, so the caller must set status
    // beforehand.
    if (sensorPlane)
        return sensorPlane;
    const uint32_t bytes = uint32_t(info.sensor.width) * info.sensor.height * 2;
    qllStream* plane = VkfPlay_NewPlaneStream(bytes, "sensor plane");
    if (!plane) {
        *status = P01_NO_MEMORY;
        return nullptr;
    }
    *status = VkfPlay_DecodeSensorData(source, geometry, info, plane);
    if (*status != 0) {
        qlDisposeMemStream(plane, 1);
        return nullptr;
    }
    // The plane is kept only after a successful decode, so a failed one is tried again at the next
    // call. The object still owns the stream it returns.
    sensorPlane = plane;
    return plane;
}

}  // namespace p01
