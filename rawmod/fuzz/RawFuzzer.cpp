// Feeds arbitrary bytes to a RAW module as a VKF file: the develop information is read through
// the parse library and checked, and an accepted file's sensor data is decoded and reduced to
// the 1/8 cache. Every step must answer with a status, touch nothing outside its buffers and
// give back all the memory it took.
#include <cstddef>
#include <cstdint>

#include "support/RawFixtures.h"

using namespace rawtest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qltest::Bytes bytes(data, data + size);
    for (const auto& profile : {smallProfile(), ec140Profile()}) {
        BytesStream file(bytes);
        qlcRawInfo* raw = nullptr;
        if (qlCreateRawObject(profile->profile, &readInfoWithLinkedParse, file.stream, &raw) != 0)
            continue;
        // The full-size profile is only checked: decoding it would take most of a second a run.
        if (profile == smallProfile()) {
            int32_t status = 0;
            decodedPlane(*raw, &status);
            raw->cash->MakeCash(512, raw->cash->EighthLayout(), nullptr, 0);
            raw->UnFocusWithFreeSpace(0);
        }
        qlDisposeRawObject(raw);
    }
    return 0;
}
