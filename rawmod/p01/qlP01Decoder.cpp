/*
 * Translates the develop info into the fields of the shared decoder, puts in the caller's sensor
 * size and lets that decoder write the plane.
 */
#include "qlP01Decoder.h"

#include <span>

#include "decode/qlVkfDecoder.h"
#include "info/qlDevelopInfo.h"

namespace p01 {

int32_t VkfPlay_DecodeSensorData(qllStream* source, qlAwbGeometry geometry, const qlP01DevelopInfo& info,
                                 qllStream* plane)
{
    qlDevelopInfo fields;
    qlReadDevelopInfoFields(kDevelopInfoLayout,
                            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&info), sizeof info), fields);
    // Set after the layout has been read, so that the geometry's size is the one that counts.
    fields.sensor.width = geometry.sensorWidth;
    fields.sensor.height = geometry.sensorHeight;
    return qlVkfDecodeForm(source, fields, plane, nullptr,
                           qlVkfSampleForm{.lowBitArea = false, .reportsProgress = false, .boundedByRecord = true});
}

}  // namespace p01
