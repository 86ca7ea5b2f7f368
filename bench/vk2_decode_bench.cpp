// The sensor decoding of the EC223 module over a full-size VK2 strip of the fixture kit
// (4000 x 3000 samples in two slices of 2000): the time of one decode, best of the runs asked
// for (default 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Ec223CameraFile.h"
#include "qlVK2Lossless.h"
#include "streams/qlStreams.h"

int main(int argc, char** argv)
{
    // A missing argument gives 5 runs; text that atoi cannot read gives 0, which is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const rawtest::Ec223File f = rawtest::ec223File(4000, 3000, {2, 2000, 2000});
    qltest::Bytes file = f.bytes();
    auto info = std::make_unique<ec223::qlVK2developInfo>();
    // Fields not filled in below reach the decoder as zero.
    std::memset(info.get(), 0, sizeof *info);
    // The decoder takes the strip by its offset in the file, so the strip's bytes are searched for
    // in the assembled file.
    const auto at = std::search(file.begin(), file.end(), f.content.rawStrip.begin(), f.content.rawStrip.end());
    info->rawStripOffset = uint32_t(at - file.begin());
    info->rawStripByteCount = uint32_t(f.content.rawStrip.size());
    std::memcpy(&info->sensorLayout, f.content.sensorLayout.data(), 34);
    std::memcpy(info->rawSlices, f.content.slices.data(), 6);
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        // Each run gets new streams, so no decode starts from a position or output left by the one
        // before. Creating and disposing of them stays outside the timed span.
        qllStream* source = qlCreateMemStreamOnBuffer(uint32_t(file.size()), file.data(), QLL_PROGRESS_NONE, nullptr);
        qllStream* plane = qlCreateGrowMemStream(4000 * 3000 * 2, QLL_PROGRESS_NONE, nullptr, "plane");
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t status = ec223::qlVK2DecodeRawStrip(source, *info, plane);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        qlDisposeMemStream(plane, 1);
        // This stream lies on the vector's own memory, which the next run uses again.
        qlDisposeMemStream(source, 0);
        // Checked after both streams are disposed of, so a failed decode releases them too.
        if (status) {
            std::fprintf(stderr, "decode failed: %d\n", status);
            return 1;
        }
        best = std::min(best, s);
    }
    std::printf("vk2 decode 4000x3000, strip %zu bytes: %.1f ms (best of %d)\n", f.content.rawStrip.size(), best * 1e3,
                runs);
    return 0;
}
