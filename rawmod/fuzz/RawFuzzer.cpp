// Feeds arbitrary bytes to a RAW module as a VKF file: the develop information is read through
// the parse library and checked, and an accepted file's sensor data is decoded, reduced to the
// 1/8 cache and developed through the framework's stages (the colour stages stood in for) at
// full size, at a filtered scale and as a thumbnail, and once more through the colour stages
// themselves with the processing-bypass word, so that the file's own develop table reaches them,
// and then with sharpening, luminance detail and noise reduction at full size and on the
// reduced-size path, so that the table's sharpening records and noise rows reach those stages;
// its white balance is also evaluated as shot for several settings.
// Every step must answer with a status, touch nothing outside its buffers and give back all the
// memory it took.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "support/CaptureStream.h"
#include "support/RawFixtures.h"
#include "support/StandInColourStages.h"

using namespace rawtest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qltest::Bytes bytes(data, data + size);
    static const auto developing = withStandIns(*smallProfile());
    for (const auto& profile : {developing, smallProfile(), ec140Profile()}) {
        BytesStream file(bytes);
        qlcRawInfo* raw = nullptr;
        if (qlCreateRawObject(profile->profile, &readInfoWithLinkedParse, file.stream, &raw) != 0)
            continue;
        // The full-size profile is only checked: decoding it would take most of a second a run.
        if (profile == developing) {
            int32_t status = 0;
            decodedPlane(*raw, &status);
            raw->cash->MakeCash(512, raw->cash->EighthLayout(), nullptr, 0);
            raw->UnFocusWithFreeSpace(0);
            // Full size, a filtered scale, and the thumbnail of the 1/8 cache.
            for (auto [mode, scale] : {std::pair{2u, 4096}, std::pair{2u, 1024}, std::pair{1u, 4096}}) {
                CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
                qlcDevelopParams params{};
                params.valuesGiven = 1;
                params.wbGiven = 1;
                params.chromaMedian = 1;
                qlDevelopRawObject(raw, mode, qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 4, &params, out.stream());
            }
        } else if (profile == smallProfile()) {
            for (uint8_t kind : {uint8_t(7), uint8_t(4)}) {
                CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
                qlcDevelopParams params{};
                params.valuesGiven = 1;
                params.skip = 1;
                params.wbGiven = 1;
                for (int32_t& g : params.wbGains)
                    g = 1024;
                params.chromaMedian = 1;
                qlDevelopRawObject(raw, 0, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, kind, &params, out.stream());
            }
            for (int32_t scale : {4096, 2048}) {
                CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
                qlcDevelopParams params{};
                params.valuesGiven = 1;
                params.detail = 1;
                params.noiseReduction = 10;
                params.wbGiven = 1;
                for (int32_t& g : params.wbGains)
                    g = 1024;
                params.chromaMedian = 1;
                qlDevelopRawObject(raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, scale}, 4, &params, out.stream());
            }
            // The module's white balance as shot, by click, custom sample and temperature: the
            // file's AWB table, white sample and plane reach the library (values only).
            for (const int32_t setting : {0, 1, 14, -1, 6, 9}) {
                qlcDevelopParams params{};
                params.valuesGiven = 1;
                params.wbSetting = setting;
                const int32_t click = (20 << 16) | 10;
                std::memcpy(reinterpret_cast<uint8_t*>(&params) + 32, &click, sizeof click);
                qlDevelopRawObject(raw, 7, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4, &params, nullptr);
            }
        }
        qlDisposeRawObject(raw);
    }
    return 0;
}
