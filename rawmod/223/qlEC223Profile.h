// The EC223 module as data: VK2 files of one codec, whose develop information and sensor
// decoding are the module's own.
#pragma once

#include "qlEC223DevelopInfo.h"
#include "qlRawModProfile.h"

extern const qlRawModProfile kEC223Profile;

namespace ec223 {

constexpr uint32_t kModelId = 0x02230000;
// The most samples a sensor record may give a line or a plane's lines: the camera's frame is
// 4000 x 3000, and a larger record would only ask for memory no file of it fills.
constexpr uint16_t kLargestSensorSide = 8192;

// The module's acceptance of a develop-information record (20440 bytes): a sensor record of
// 34 bytes whose frame is within the largest side and holds its area, and a sensor strip that is
// not empty and ends within 32-bit offsets. 0 or 7.
int32_t qlAcceptVK2Record(std::span<const uint8_t> record);

// The develop information of the open file through the parse calls, then the sensor strip
// checked to lie inside the file when the stream can tell its length (7 when it does not).
int32_t qlReadCheckedVK2Info(const qlVK2ParseCalls& calls, qllStream* rawFile, const qlDevelopInfoLayout& layout,
                             void* record);

// The creation's reader: qlReadCheckedVK2Info through the parse library beside the bundle that
// holds ownAddress.
int32_t qlReadCreationInfo(const void* ownAddress, const qlDevelopInfoLayout& layout, qllStream* rawFile,
                           void* record);

}  // namespace ec223
