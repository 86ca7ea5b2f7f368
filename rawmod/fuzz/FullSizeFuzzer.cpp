// The RAW module framework on a file of the real sensor's size, whose develop information and
// coded sensor data are mutated separately (FullSizeFile.h says how an input becomes a file): the
// develop information is read and checked, and an accepted file's sensor data is decoded, reduced
// to the 1/8 cache and developed from it as a thumbnail through the framework's stages (the colour
// stages stood in for), and its white balance is evaluated as shot and by a click. Every step must
// answer with a status, touch nothing outside its buffers and give back all the memory it took.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FullSizeFile.h"
#include "support/CaptureStream.h"
#include "support/StandInColourStages.h"

using namespace rawtest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto developing = withStandIns(*ec140Profile());
    const qltest::Bytes bytes = rawfuzz::fileOfInput(data, size);
    BytesStream file(bytes);
    qlcRawInfo* raw = nullptr;
    if (qlCreateRawObject(developing->profile, &readInfoWithLinkedParse, file.stream, &raw) != 0)
        return 0;
    int32_t status = 0;
    decodedPlane(*raw, &status);
    raw->cash->MakeCash(512, raw->cash->EighthLayout(), nullptr, 0);
    raw->UnFocusWithFreeSpace(0);
    {
        CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
        qlcDevelopParams params{};
        params.valuesGiven = 1;
        params.wbGiven = 1;
        params.chromaMedian = 1;
        qlDevelopRawObject(raw, 1, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, out.stream());
    }
    for (const int32_t setting : {0, 1, -1}) {
        qlcDevelopParams params{};
        params.valuesGiven = 1;
        params.wbSetting = setting;
        const int32_t click = (1000 << 16) | 1500;
        std::memcpy(reinterpret_cast<uint8_t*>(&params) + 32, &click, sizeof click);
        qlDevelopRawObject(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr);
    }
    qlDisposeRawObject(raw);
    return 0;
}
