// qldevelopbench: develops a 12-megapixel RAW file of the fixture kit through the EC140 module's
// pipeline and reports the speed and the memory it took.
//   qldevelopbench [--kind 7|4] [--repeats N] [--bmp PATH] [--develop full|eighth|thumbnail]
//                  [--sharpen] [--noise-reduction N] [--given-gains]
// --kind 7 writes 16-bit RGB lines (the default), 4 8-bit ones; --bmp also writes the developed
// image (8-bit) as a BMP file to look at. --develop picks a full-size develop (the default), one
// at 1/8 scale or the 160 x 120 thumbnail (8-bit); --sharpen runs the sharpening and luminance
// detail stages instead of the processing bypass, --noise-reduction N (1 ... 10) also the noise
// reduction. The develop is as shot (white balance evaluated) unless --given-gains hands it gains
// of 1.0. Speeds are of the file's active area, whatever the output size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/BmpFormat.h"
#include "image/RgbImage.h"
#include "memory/qlHandleMemory.h"
#include "module/qlRawModule.h"
#include "support/RawFixtures.h"

namespace {

// 4160 x 3104 samples, an active area of 4096 x 3072 (12.58 megapixels).
const std::vector<uint16_t> kSensor = {34, 4160, 3104, 1, 1, 32, 16, 4127, 3087, 8, 16, 11, 3087, 0, 0, 0, 0};

struct Sink {
    bool keep = false;
    uint8_t sampleBytes = 2;
    std::vector<uint8_t> bytes;
    uint64_t written = 0;
    qllStream record{};
};

void sinkOpen(void*, uint16_t, qllStatus* status)
{
    *status = 0;
}

void sinkClose(void*, qllStatus* status)
{
    *status = 0;
}

void sinkWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    auto* s = static_cast<Sink*>(context);
    s->written += *length;
    if (s->keep) {
        const auto* b = static_cast<const uint8_t*>(buffer);
        s->bytes.insert(s->bytes.end(), b, b + *length);
    }
    *status = 0;
}

long peakKiB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

bool writeBmp(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height, int sampleBytes)
{
    platform::RgbImage image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const size_t at = ((size_t(y) * width + x) * 3 + c) * sampleBytes;
                p[2 - c] = sampleBytes == 2 ? rgb[at + 1] : rgb[at];
            }
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = platform::WriteBmp(image, f).ok();
    std::fclose(f);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    uint8_t kind = 7;
    int repeats = 3;
    std::string bmp;
    bool givenGains = false;
    std::string developKind = "full";
    bool sharpen = false;
    int32_t noiseReduction = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kind" && i + 1 < argc)
            kind = uint8_t(std::stoi(argv[++i]));
        else if (a == "--repeats" && i + 1 < argc)
            repeats = std::max(1, std::stoi(argv[++i]));
        else if (a == "--bmp" && i + 1 < argc)
            bmp = argv[++i];
        else if (a == "--given-gains")
            givenGains = true;
        else if (a == "--develop" && i + 1 < argc)
            developKind = argv[++i];
        else if (a == "--sharpen")
            sharpen = true;
        else if (a == "--noise-reduction" && i + 1 < argc)
            noiseReduction = std::stoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: qldevelopbench [--kind 7|4] [--repeats N] [--bmp PATH] "
                                 "[--develop full|eighth|thumbnail] [--sharpen] [--noise-reduction N] "
                                 "[--given-gains]\n");
            return 2;
        }
    }
    uint32_t mode = 0;
    qlcDevelopRequest request{2, 0, 0, 0, 0, 4096};
    if (developKind == "eighth") {
        mode = 2;
        request.scale = 512;
    } else if (developKind == "thumbnail") {
        mode = 1;
        kind = 4;
    } else if (developKind != "full") {
        std::fprintf(stderr, "unknown develop %s\n", developKind.c_str());
        return 2;
    }
    auto profile = rawtest::profileOfSensor("Bench12MP", kSensor);
    // A plain shooting code, which the sharpening parameters follow.
    profile->desc.shootingCode = 15;
    qltest::MosaicOptions m = profile->mosaic;
    m.noise = 0;
    m.crosstalk = 0.2;
    const qltest::Bytes file = qltest::buildVkfRawFile(profile->desc, qltest::makeRggbMosaic(m));
    const int activeWidth = kSensor[7] - kSensor[5] + 1, activeHeight = kSensor[8] - kSensor[6] + 1;
    const double megapixels = double(activeWidth) * activeHeight / 1e6;
    const int width = mode == 1 ? 160 : (activeWidth * request.scale + 2048) / 4096;
    const int height = mode == 1 ? 120 : (activeHeight * request.scale + 2048) / 4096;
    const long beforeKiB = peakKiB();
    std::printf("fixture: %d x %d active (%.2f MP), file %.1f MB, process peak before develops %ld KiB\n",
                activeWidth, activeHeight, megapixels, file.size() / 1e6, beforeKiB);
    std::printf("develop: %s, %d x %d out, %s, noise-reduction level %d\n", developKind.c_str(), width, height,
                sharpen ? "sharpened" : "processing bypass", noiseReduction);

    for (int r = 0; r < repeats; ++r) {
        rawtest::BytesStream in(file);
        qlcRawInfo* raw = nullptr;
        if (const int32_t s = qlCreateRawObject(profile->profile, &rawtest::readInfoWithLinkedParse, in.stream, &raw)) {
            std::fprintf(stderr, "create: %d\n", s);
            return 1;
        }
        Sink sink;
        sink.keep = !bmp.empty() && r == repeats - 1;
        sink.sampleBytes = kind == 7 ? 2 : 1;
        sink.record.context = &sink;
        sink.record.reserved2 = 2;
        sink.record.progressMode = QLL_PROGRESS_NONE;
        sink.record.open = &sinkOpen;
        sink.record.close = &sinkClose;
        sink.record.write = &sinkWrite;
        qlcDevelopParams params{};
        params.valuesGiven = 1;
        params.skip = sharpen ? 0 : 1;
        params.detail = sharpen ? 1 : 0;
        params.noiseReduction = noiseReduction;
        // As shot, the module's white balance measures the plane and evaluates the gains.
        params.wbGiven = givenGains ? 1 : 0;
        for (int32_t& g : params.wbGains)
            g = givenGains ? 1024 : 0;
        params.chromaMedian = 1;
        qlMemTestResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const int32_t s =
            qlDevelopRawObject(raw, mode, request, kind, &params, &sink.record);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        qlDisposeRawObject(raw);
        if (s) {
            std::fprintf(stderr, "develop: %d\n", s);
            return 1;
        }
        std::printf("develop %d: %.3f s, %.2f MP/s, %llu bytes out, peak working memory %.1f MiB, process peak %ld KiB\n",
                    r + 1, seconds, megapixels / seconds, (unsigned long long)sink.written,
                    qlMemTestPeakLiveBytes() / 1048576.0, peakKiB());
        std::printf("  white balance %s: gains %d %d %d %d\n", givenGains ? "given" : "as shot", params.wbGains[0],
                    params.wbGains[1], params.wbGains[2], params.wbGains[3]);
        if (sink.keep && !writeBmp(bmp, sink.bytes, width, height, sink.sampleBytes)) {
            std::fprintf(stderr, "cannot write %s\n", bmp.c_str());
            return 1;
        }
    }
    return 0;
}
