// Feeds arbitrary coded sensor data (and, now and then, arbitrary whole files) to the sensor
// decoding of the 110, 111 and 112 codecs. Every input must end with a status, touch nothing
// outside its buffers, write no more of the plane than its frame holds, and give back all the
// memory it took.
#include <cstdlib>

#include "P02DecodeInput.h"
#include "qlP02Decoder.h"
#include "streams/qlStreams.h"
#include "support/RawFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const qlDevelopInfo info = p02fuzz::infoOf(control);
    const qltest::Bytes file =
        control & 0x80 ? qltest::Bytes(data + 1, data + size) : p02fuzz::fileOf(data + 1, size - 1);
    rawtest::BytesStream source(file);
    qllStream* plane = qlCreateGrowMemStream(0, QLL_PROGRESS_NONE, nullptr, "plane");
    const int32_t status = p02::qlVkfDecode(source.stream, info, plane, nullptr);
    const uint32_t length = qlGetMemStreamLength(plane);
    if (length > uint32_t(info.sensor.width) * info.sensor.height * 2)
        std::abort();  // more samples than the frame has
    if (status == 0 && length != uint32_t(info.sensor.width) * info.sensor.height * 2)
        std::abort();  // success with a plane short of the frame
    qlDisposeMemStream(plane, 1);
    return 0;
}
