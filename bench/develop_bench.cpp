// qldevelopbench: develops a 12-megapixel RAW file of the fixture kit through the EC140 module's
// pipeline (or, with --module EC139, EC137, 110_111_112, EC119_121 or EC131_129, the kit's file of
// that codec through its module's; with EC404_301 the kit's EC404 file through that module's own
// engine, whose 1/8 and thumbnail are 8-bit; with EC223 the kit's 4000 x 3000 VK2 file through
// that module's own develop, whose 1/8 and thumbnail are 8-bit), on one thread and on several,
// and reports the speed and the memory each took.
//   qldevelopbench [--module EC140|EC139|EC137|110_111_112|EC119_121|EC131_129|EC404_301|EC223] [--kind 7|4] [--repeats N] [--bmp PATH] [--develop full|eighth|thumbnail|all]
//                  [--threads N] [--sharpen] [--noise-reduction N] [--given-gains] [--compare-libraw]
//   qldevelopbench --all-modules [--repeats N] [--threads N] [--compare-libraw] [--sharpen]
// --all-modules develops the kit's file of every codec through the image handling library instead
// (AllModulesBench.h), beside the module's own road (as --module times it, with the settings given)
// and, with --compare-libraw, dcraw_emu on a DNG of each codec's sensor size and samples.
// --kind 7 writes 16-bit RGB lines (the default), 4 8-bit ones; --bmp also writes the developed
// image (8-bit) as a BMP file to look at. --develop picks a full-size develop (the default), one
// at 1/8 scale, the 160 x 120 thumbnail (8-bit) or all three in turn; each is made on one thread
// and on --threads N (every core by default), and the many-thread lines are checked against the
// one-thread ones. --sharpen runs the sharpening and luminance detail stages instead of the
// processing bypass, --noise-reduction N (1 ... 10) also the noise reduction. The develop is as
// shot (white balance evaluated) unless --given-gains hands it gains of 1.0. Speeds are of the
// file's active area, whatever the output size. Each develop is timed alone (the file read into
// memory and the sink's memory faulted in before the clock starts), beside the processor time and
// the page faults of the whole process over it, and the first one-thread develop of each kind
// gives a digest of its lines; the summary gives the median of the repeats and the best.
// --compare-libraw writes a DNG of the fixture's own sensor samples and times LibRaw's dcraw_emu
// (libraw-bin) on it in the same run: AHD at full size (-4 -T -q 3), the half-size develop (-h)
// beside the 1/8 one, the whole process each time.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AllModulesBench.h"
#include "BenchArguments.h"
#include "LibRawPeer.h"
#include "image/BmpFormat.h"
#include "image/RgbImage.h"
#include "memory/qlHandleMemory.h"
#include "module/qlRawModule.h"
#include "support/BenchFixture.h"
#include "Ec223Objects.h"
#include "Ec223SceneFile.h"
#include "P01CameraFile.h"
#include "qlEC223Develop.h"
#include "qlEC223UserParams.h"
#include "qlP01Module.h"

namespace {

// Keeps every line, so that the lines of each thread count can be compared. Its buffer is sized
// and written once before the develop, so that the develop's time holds none of its page faults.
struct Sink {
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
    if (s->written + *length > s->bytes.size())
        s->bytes.resize(s->written + *length);
    std::memcpy(s->bytes.data() + s->written, buffer, *length);
    s->written += *length;
    *status = 0;
}

// A sink for the develop's output, its memory faulted in.
void prepareSink(Sink* sink, const rawtest::BenchDevelop& d, uint8_t sampleBytes)
{
    sink->sampleBytes = sampleBytes;
    sink->bytes.assign(size_t(d.width) * d.height * 3 * sampleBytes, 1);
    sink->record.context = sink;
    sink->record.reserved2 = 2;
    sink->record.progressMode = QLL_PROGRESS_NONE;
    sink->record.open = &sinkOpen;
    sink->record.close = &sinkClose;
    sink->record.write = &sinkWrite;
}

// The processor time of the whole process, every thread's: beside the clock it shows what a
// develop costs on a machine whose other jobs hold back its threads.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The page faults of the whole process so far: a develop's first touches of fresh memory.
long processFaults()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

long peakKiB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A 64-bit FNV-1a digest of a develop's lines, to compare them across builds.
uint64_t digestOf(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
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

using rawtest::BenchDevelop;
using rawtest::BenchSettings;

struct Result {
    int32_t status = 0;
    double seconds = 0;
    double processorSeconds = 0;
    long faults = 0;
    double peakMiB = 0;
    long processPeakKiB = 0;
    uint64_t written = 0;
    int32_t gains[4] = {};
    std::vector<uint8_t> bytes;
};

// One develop timed alone, then what it wrote and the gains it handed back in the block.
template <class Develop, class Dispose>
Result timedDevelop(const rawtest::BenchFixture& fixture, Sink& sink, const std::vector<uint8_t>& block,
                    Develop develop, Dispose dispose)
{
    Result result;
    qlMemTestResetPeak();
    const long faultsBefore = processFaults();
    const double processorStart = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    result.status = develop();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.processorSeconds = processSeconds() - processorStart;
    result.faults = processFaults() - faultsBefore;
    result.peakMiB = qlMemTestPeakLiveBytes() / 1048576.0;
    dispose();
    result.processPeakKiB = peakKiB();
    result.written = sink.written;
    std::memcpy(result.gains, block.data() + fixture.gainsAt, sizeof result.gains);
    sink.bytes.resize(sink.written);
    result.bytes = std::move(sink.bytes);
    return result;
}

// The EC404_301 module has its own engine: no profile, and 8-bit lines only from its reduced planes (its 16-bit kind is 0x87, full size only).
constexpr uint32_t kEc404Model = 0x04040000;

const rawtest::BenchFixture& ec404Fixture()
{
    static const rawtest::BenchFixture fixture = [] {
        rawtest::BenchFixture f{};
        const rawtest::P01FileLayout layout = rawtest::p01FileLayout(kEc404Model);
        f.mosaic = rawtest::p01Mosaic(layout);
        f.mosaic.exposure = 0.35;
        f.mosaic.crosstalk = 0.2;
        f.file = rawtest::p01SceneFile(layout, f.mosaic);
        f.activeLeft = layout.sensor[5];
        f.activeTop = layout.sensor[6];
        f.activeWidth = int(layout.imageWidth);
        f.activeHeight = int(layout.imageHeight);
        f.gainsAt = 76;
        return f;
    }();
    return fixture;
}

Result developOnceEc404(const rawtest::BenchFixture& fixture, const BenchDevelop& d, const BenchSettings& settings,
                        int32_t threads)
{
    Result result;
    rawtest::BytesStream in(fixture.file);
    p01::qlcRawInfo* raw = nullptr;
    if ((result.status = p01::qlP01CreateRawObject(in.stream, &raw, &rawtest::readInfoWithLinkedParse)))
        return result;
    raw->developThreads = threads;
    const bool sixteen = d.kind == 7 && d.mode == 0;
    Sink sink;
    prepareSink(&sink, d, sixteen ? 2 : 1);
    // A client's block: values given, as shot, the white balance measured unless given.
    std::vector<uint8_t> block(484, 0);
    const int16_t given = 1, asShot = -10;
    std::memcpy(&block[2], &given, 2);
    for (size_t at : {8, 10, 12, 40})
        std::memcpy(&block[at], &asShot, 2);
    if (settings.givenGains) {
        std::memcpy(&block[52], &given, 2);
        const int32_t unit = 1024;
        for (size_t at : {76, 80, 84, 88})
            std::memcpy(&block[at], &unit, 4);
    }
    return timedDevelop(
        fixture, sink, block,
        [&] {
            return p01::qlP01Develop(raw, d.mode, d.request, sixteen ? 0x87 : 4, block.data(), &sink.record,
                                     &rawtest::readInfoWithLinkedParse);
        },
        [&] { p01::qlP01DisposeRawObject(raw); });
}

// The EC223 module develops through its own export: a 348-byte block, the object's thread
// setting, 16-bit lines at full size only.
const rawtest::BenchFixture* gEc223Fixture = nullptr;  // once made

const rawtest::BenchFixture& ec223Fixture()
{
    static const rawtest::BenchFixture fixture = [] {
        rawtest::BenchFixture f{};
        f.mosaic = rawtest::ec223Mosaic();
        f.mosaic.exposure = 0.35;
        f.mosaic.crosstalk = 0.2;
        f.file = rawtest::ec223SceneFile(f.mosaic);
        f.activeLeft = rawtest::kEc223Sensor[5];
        f.activeTop = rawtest::kEc223Sensor[6];
        f.activeWidth = rawtest::kEc223Sensor[7] - rawtest::kEc223Sensor[5] + 1;
        f.activeHeight = rawtest::kEc223Sensor[8] - rawtest::kEc223Sensor[6] + 1;
        f.gainsAt = ec223::QL_EC223_USER_OFFSET + offsetof(ec223::qlEC223UserParams, wbResult) + 2;
        return f;
    }();
    gEc223Fixture = &fixture;
    return fixture;
}

Result developOnceEc223(const rawtest::BenchFixture& fixture, const BenchDevelop& d, const BenchSettings& settings,
                        int32_t threads)
{
    rawtest::Ec223Object object(fixture.file);
    Result result;
    if ((result.status = object.status))
        return result;
    const bool sixteen = d.kind == 7 && d.mode == 0;
    Sink sink;
    prepareSink(&sink, d, sixteen ? 2 : 1);
    // A client's block: the settings at capture unless gains of 1.0 are given.
    std::vector<uint8_t> block(ec223::QL_EC223_PARAMS_BYTES, 0);
    if (settings.givenGains) {
        block[ec223::QL_EC223_VALUES_GIVEN_OFFSET] = 1;
        ec223::qlEC223UserParams user{};
        user.wbResult = {1, 1024, 1024, 1024, 1024, 5000, 0};
        std::memcpy(block.data() + ec223::QL_EC223_USER_OFFSET, &user, sizeof user);
    }
    object.raw->developThreads = threads;
    return timedDevelop(
        fixture, sink, block,
        [&] {
            return ec223::qlDevelopEC223(object.raw, d.mode, d.request, sixteen ? 7 : 4,
                                         reinterpret_cast<qlcDevelopParams*>(block.data()), &sink.record);
        },
        [] {});
}

Result developOnce(const rawtest::BenchFixture& fixture, const BenchDevelop& d, const BenchSettings& settings,
                   int32_t threads)
{
    if (&fixture == gEc223Fixture)
        return developOnceEc223(fixture, d, settings, threads);
    if (!fixture.profile)
        return developOnceEc404(fixture, d, settings, threads);
    Result result;
    rawtest::BytesStream in(fixture.file);
    qlcRawInfo* raw = nullptr;
    if ((result.status =
             qlCreateRawObject(fixture.profile->profile, &rawtest::readInfoWithLinkedParse, in.stream, &raw)))
        return result;
    raw->developThreads = threads;
    Sink sink;
    prepareSink(&sink, d, d.kind == 7 ? 2 : 1);
    std::vector<uint8_t> block = rawtest::benchBlock(fixture, settings);
    return timedDevelop(
        fixture, sink, block,
        [&] {
            return qlDevelopRawObject(raw, d.mode, d.request, d.kind, reinterpret_cast<qlcDevelopParams*>(block.data()),
                                      &sink.record);
        },
        [&] { qlDisposeRawObject(raw); });
}

// The repeats of one thread count: their median, and their best, which the other jobs on the
// machine disturb least.
struct Times {
    std::vector<double> seconds;
    std::vector<double> processorSeconds;
    std::vector<double> faults;
    double peakMiB = 0;
    long processPeakKiB = 0;
    double median() const { return bench::Median(seconds); }
    double best() const { return *std::min_element(seconds.begin(), seconds.end()); }
};

}  // namespace

// The module of a codec of the library's road kit, as --module names it.
static std::string moduleOfCodec(const std::string& codec)
{
    if (codec == "EC110" || codec == "EC111" || codec == "EC112")
        return "110_111_112";
    if (codec == "EC119" || codec == "EC121")
        return "EC119_121";
    if (codec == "EC131" || codec == "EC129")
        return "EC131_129";
    if (codec == "EC404" || codec == "EC301")
        return "EC404_301";
    return codec;
}

// The names of a comma-separated list.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        if (comma > from)
            names.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    return names;
}

int main(int argc, char** argv)
{
    BenchSettings settings;
    int repeats = 3;
    std::string bmp;
    std::string developKind = "full";
    std::string module = "EC140";
    int threads = qlUsableCores();
    bool usage = false;
    bool compareLibRaw = false;
    bool allModules = false;
    bool developGiven = false;
    bool libraryOnly = false;
    std::vector<std::string> codecs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--kind" && value)
            settings.kind = uint8_t(std::stoi(argv[++i]));
        else if (a == "--repeats" && value)
            repeats = std::max(1, std::stoi(argv[++i]));
        else if (a == "--bmp" && value)
            bmp = argv[++i];
        else if (a == "--given-gains")
            settings.givenGains = true;
        else if (a == "--module" && value)
            module = argv[++i];
        else if (a == "--develop" && value) {
            developKind = argv[++i];
            developGiven = true;
        }
        else if (a == "--threads" && value)
            usage = !bench::Whole(argv[++i], 1, 64, &threads);
        else if (a == "--sharpen")
            settings.sharpen = true;
        else if (a == "--noise-reduction" && value)
            settings.noiseReduction = std::stoi(argv[++i]);
        else if (a == "--compare-libraw")
            compareLibRaw = true;
        else if (a == "--all-modules")
            allModules = true;
        else if (a == "--library-only")
            libraryOnly = true;
        else if (a == "--codecs" && value)
            codecs = splitNames(argv[++i]);
        else
            usage = true;
    }
#ifdef QL_BENCH_ALL_MODULES
    if (allModules && !usage) {
        // The module's own road of each codec, once per module and thread count.
        std::map<std::pair<std::string, int>, double> own;
        const auto ownRoad = [&](const std::string& codec, int count) {
            const std::string name = moduleOfCodec(codec);
            const auto known = own.find({name, count});
            if (known != own.end())
                return known->second;
            const rawtest::BenchFixture* f = name == "EC404_301" ? &ec404Fixture()
                                             : name == "EC223"   ? &ec223Fixture()
                                                                 : rawtest::benchFixtureOf(name);
            double speed = -1;
            if (f) {
                const BenchDevelop d = rawtest::benchDevelopOf("full", settings.kind, f->activeWidth, f->activeHeight);
                std::vector<double> seconds;
                for (int r = 0; r < repeats; ++r) {
                    const Result result = developOnce(*f, d, settings, count);
                    if (result.status)
                        break;
                    seconds.push_back(result.seconds);
                }
                if (int(seconds.size()) == repeats)
                    speed = double(f->activeWidth) * f->activeHeight / 1e6 / bench::Median(seconds);
            }
            return own[{name, count}] = speed;
        };
        return bench::RunAllModules(
            {repeats, threads, compareLibRaw, codecs, developGiven ? developKind : std::string(),
             libraryOnly ? std::function<double(const std::string&, int)>() : ownRoad});
    }
#else
    usage = usage || allModules;  // a tree without the library's road kit cannot run it
#endif
    const std::vector<std::string> known = {"full", "eighth", "thumbnail"};
    std::vector<std::string> names = {developKind};
    if (developKind == "all")
        names = known;
    else if (std::find(known.begin(), known.end(), developKind) == known.end())
        usage = true;
    const rawtest::BenchFixture* chosen = module == "EC404_301" ? &ec404Fixture()
                                          : module == "EC223"   ? &ec223Fixture()
                                                                : rawtest::benchFixtureOf(module);
    // The DNG of the peer is made of the EC140 fixture's samples.
    usage = usage || (compareLibRaw && module != "EC140");
    if (usage || !chosen) {
        std::fprintf(stderr, "usage: qldevelopbench [--module EC140|EC139|EC137|110_111_112|EC119_121|EC131_129|EC404_301|EC223] [--kind 7|4] [--repeats N] [--bmp PATH] "
                             "[--develop full|eighth|thumbnail|all] [--threads N] [--sharpen] "
                             "[--noise-reduction N] [--given-gains] [--compare-libraw]\n"
                             "       qldevelopbench --all-modules [--repeats N] [--threads N] [--compare-libraw] "
                             "[--sharpen] [--codecs EC121,EC112,...] [--develop full|eighth|thumbnail] [--library-only]\n");
        return 2;
    }
    std::string peer, dng;
    if (compareLibRaw) {
        peer = bench::FindDcrawEmu();
        if (peer.empty()) {
            std::fprintf(stderr, "--compare-libraw: no dcraw_emu on PATH (scripts/install-packages bench)\n");
            return 2;
        }
    }
    const rawtest::BenchFixture& fixture = *chosen;
    const qltest::Bytes& file = fixture.file;
    const int activeWidth = fixture.activeWidth, activeHeight = fixture.activeHeight;
    const double megapixels = double(activeWidth) * activeHeight / 1e6;
    std::printf("module: %s\n", module.c_str());
    std::printf("fixture: %d x %d active (%.2f MP), file %.1f MB, process peak before develops %ld KiB\n",
                activeWidth, activeHeight, megapixels, file.size() / 1e6, peakKiB());
    std::printf("threads: 1 and %d (%d cores this process may use; other jobs on the machine share them)\n",
                threads, qlUsableCores());

    if (compareLibRaw) {
        char name[64];
        std::snprintf(name, sizeof name, "/tmp/qldevelopbench-%d.dng", int(getpid()));
        dng = name;
        const qltest::SensorPlane plane = qltest::makeRggbMosaic(fixture.mosaic);
        if (!bench::WriteMosaicDng(dng, plane, {fixture.activeLeft, fixture.activeTop, activeWidth, activeHeight})) {
            std::fprintf(stderr, "cannot write %s\n", dng.c_str());
            return 1;
        }
        std::printf("peer: %s on %s, the fixture's sensor samples as an uncompressed DNG\n", peer.c_str(),
                    dng.c_str());
    }

    const std::vector<int> threadCounts = threads == 1 ? std::vector<int>{1} : std::vector<int>{1, threads};
    std::vector<std::string> summary;
    for (const std::string& name : names) {
        const BenchDevelop d = rawtest::benchDevelopOf(name, settings.kind, activeWidth, activeHeight);
        std::printf("develop: %s, %d x %d out, %s, noise-reduction level %d\n", name.c_str(), d.width, d.height,
                    settings.sharpen ? "sharpened" : "processing bypass", settings.noiseReduction);
        std::vector<Times> times(threadCounts.size());
        Times peerTimes;
        const std::vector<std::string> peerArgs = compareLibRaw ? bench::PeerArguments(name) : std::vector<std::string>{};
        for (int r = 0; r < repeats; ++r) {
            std::vector<uint8_t> oneThread;
            for (size_t t = 0; t < threadCounts.size(); ++t) {
                Result result = developOnce(fixture, d, settings, threadCounts[t]);
                if (result.status) {
                    std::fprintf(stderr, "develop: %d\n", result.status);
                    return 1;
                }
                std::printf("  %d: %2d thread%s %.3f s (processor %.3f s, %ld page faults), %.2f MP/s, %llu bytes out, "
                            "peak working memory %.1f MiB, process peak %ld KiB\n",
                            r + 1, threadCounts[t], threadCounts[t] == 1 ? ": " : "s:", result.seconds,
                            result.processorSeconds, result.faults, megapixels / result.seconds,
                            (unsigned long long)result.written,
                            result.peakMiB,
                            result.processPeakKiB);
                if (t == 0 && r == 0)
                    std::printf("     white balance %s: gains %d %d %d %d, lines digest %016llx\n",
                                settings.givenGains ? "given" : "as shot", result.gains[0], result.gains[1],
                                result.gains[2], result.gains[3], (unsigned long long)digestOf(result.bytes));
                if (t == 0) {
                    oneThread = std::move(result.bytes);
                } else if (result.bytes != oneThread) {
                    std::fprintf(stderr, "%s: %d threads wrote other lines than one thread\n", name.c_str(),
                                 threadCounts[t]);
                    return 1;
                }
                times[t].seconds.push_back(result.seconds);
                times[t].processorSeconds.push_back(result.processorSeconds);
                times[t].faults.push_back(double(result.faults));
                times[t].peakMiB = std::max(times[t].peakMiB, result.peakMiB);
                times[t].processPeakKiB = std::max(times[t].processPeakKiB, result.processPeakKiB);
            }
            if (!peerArgs.empty()) {
                const double s = bench::TimePeer(peer, peerArgs, dng);
                if (s < 0) {
                    std::fprintf(stderr, "%s failed on %s\n", peer.c_str(), dng.c_str());
                    return 1;
                }
                std::printf("  %d: dcraw_emu %.3f s, %.2f MP/s\n", r + 1, s, megapixels / s);
                peerTimes.seconds.push_back(s);
            }
            if (!bmp.empty() && r == repeats - 1 && name == names.back() &&
                !writeBmp(bmp, oneThread, d.width, d.height,
                          oneThread.size() >= size_t(d.width) * d.height * 6 ? 2 : 1)) {
                std::fprintf(stderr, "cannot write %s\n", bmp.c_str());
                return 1;
            }
        }
        for (size_t t = 0; t < threadCounts.size(); ++t) {
            char line[320];
            const double median = times[t].median();
            int used = std::snprintf(line, sizeof line,
                                     "%-9s %2d thread%s %7.2f MP/s (median %.3f s, best %.3f s, x%.2f of one "
                                     "thread, processor %.3f s, %.0f page faults), working memory %.1f MiB, process "
                                     "peak %.1f MiB",
                                     name.c_str(), threadCounts[t], threadCounts[t] == 1 ? " " : "s",
                                     megapixels / median, median, times[t].best(), times[0].median() / median,
                                     bench::Median(times[t].processorSeconds), bench::Median(times[t].faults),
                                     times[t].peakMiB, times[t].processPeakKiB / 1024.0);
            if (!peerTimes.seconds.empty() && used > 0 && size_t(used) < sizeof line)
                std::snprintf(line + used, sizeof line - used, ", x%.2f dcraw_emu's speed",
                              peerTimes.median() / median);
            summary.push_back(line);
        }
        if (!peerTimes.seconds.empty()) {
            std::string call = "dcraw_emu";
            for (const std::string& a : peerArgs)
                call += " " + a;
            char line[200];
            std::snprintf(line, sizeof line, "%-9s %s: %7.2f MP/s (median %.3f s, best %.3f s)", name.c_str(),
                          call.c_str(), megapixels / peerTimes.median(), peerTimes.median(), peerTimes.best());
            summary.push_back(line);
        }
    }
    if (!dng.empty()) {
        std::remove(dng.c_str());
        std::remove((dng + ".tiff").c_str());
    }
    std::printf("median of %d, lines identical on every thread count:\n", repeats);
    for (const std::string& line : summary)
        std::printf("  %s\n", line.c_str());
    return 0;
}
