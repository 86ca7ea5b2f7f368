/*
 * Times each develop of each chosen codec through the image handling library and prints a table
 * row per thread count, with dcraw_emu and the module's own road beside it where there are figures
 * for them. RunAllModules writes the codec's fixture file, and a DNG of its samples for the peer,
 * into a work folder, then calls DevelopInChild once per repeat. That function forks, loads the
 * library in the child and sends a Measure back through a pipe. The parent turns the repeats into
 * a median time and the largest working memory. A failed develop costs its own row and the exit
 * code, while the run goes on.
 */
#include "AllModulesBench.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchArguments.h"
#include "LibRawPeer.h"
#include "LibraryFolder.h"
#include "RoadCodecs.h"
#include "ihlDevelopApi.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

using DevelopFn = decltype(&IHL_Develop);  // the export as the library declares it

// A develop of the road: what the client asks the library for. At the capture's settings, which a
// develop through the library always starts from, the develop library serves the eighth and the
// thumbnail from the camera's embedded preview and thumbnail: those rows time that road, and
// the modules' own reduced develops are timed by qldevelopbench --develop eighth.
struct RoadDevelop {
    // Matched against --develop, handed to PeerArguments and compared with "full", so a renamed
    // entry must be changed in those places too.
    const char* name;
    uint32_t type;
    uint8_t kind;
    // Goes into the dimension's scale: the eighth passes 512, which is 4096 / 8.
    int32_t scale;
};

const RoadDevelop kDevelops[] = {
    {"full", IHL_DEVELOP_FULL, IHL_KIND_PIXELS_16, 4096},
    {"eighth", 2, IHL_KIND_PIXELS, 512},
    {"thumbnail", IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS, 4096},
};

// What one develop in a process of its own measured.
struct Measure {
    // Stays -1 unless IHL_Develop is reached, so a library that does not load or start, or a file
    // that does not open, counts as a failed develop.
    int32_t status = -1;
    double seconds = 0;
    uint64_t outputBytes = 0;
    long peakBeforeKiB = 0;  // the process's peak once the library had the file open
    long peakAfterKiB = 0;
};

// The kernel's high-water mark for resident memory, which does not drop when memory is freed: only
// the difference of two readings tells what the work between them added.
long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each develop runs in a child of its own, so that its memory is its own peak and no library
// state of another develop or module is kept between them.
Measure DevelopInChild(ihltest::LibraryFolder& folder, const std::string& file, const RoadDevelop& develop,
                       int threads)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Measure m;
        // Set in the child alone, so the parent's environment stays as it was, and before Load, so
        // the library has it from its first code on.
        setenv("PANOQUILT_DEVELOP_THREADS", std::to_string(threads).c_str(), 1);
        uintptr_t image = 0;
        // The parent never calls Load itself, so every child loads the library afresh.
        if (folder.Load() && folder.Ihl().Start() == 0) {
            const FSRef ref = ihltest::FileRef(file);
            if (folder.Ihl().CreateImageObjectFromFile(&ref, nullptr, &image) == 0) {
                // The output stream grows in steps of 8 MB, as a client's buffer for whole pictures would.
                ihltest::Stream out(folder.Ihl(), {}, 8 << 20);
                qlDevT_Dimension dimension{};
                dimension.scale = develop.scale;
                // Read after the file is open and the stream made, so that neither counts as
                // growth of the develop.
                m.peakBeforeKiB = PeakKiB();
                const auto start = std::chrono::steady_clock::now();
                m.status = folder.Function<DevelopFn>("IHL_Develop")(image, develop.type, develop.kind, &dimension,
                                                                     out.get());
                m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                m.peakAfterKiB = PeakKiB();
                m.outputBytes = out.Bytes().size();
                folder.Ihl().DisposeImageObject(image);
            }
            folder.Ihl().End();
        }
        // A Measure holds plain numbers only, so its bytes can cross the pipe as they are; it is
        // small enough to fit in the pipe before the parent reads.
        const ssize_t sent = write(channel[1], &m, sizeof m);
        // _exit skips the flush of stdio buffers copied from the parent by fork, which would
        // otherwise print pending table text twice, and runs no exit handlers of the parent's
        // state.
        _exit(sent == ssize_t(sizeof m) ? 0 : 1);
    }
    // The parent must drop its own write end: if the child dies without writing, read then sees
    // the end of the pipe and returns 0 instead of waiting forever.
    close(channel[1]);
    Measure m;
    // A failed fork skips the read; a short read means the child ended early. Both end as status
    // -1.
    if (child < 0 || read(channel[0], &m, sizeof m) != ssize_t(sizeof m))
        m.status = -1;
    close(channel[0]);
    // Reaps the child, so none run on into the next timing. Its exit code is not needed, as the
    // short read already tells of a failure.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return m;
}

}  // namespace

// Needs repeats of at least 1, since Median cannot take an empty list; the command line raises
// smaller values to 1.
int RunAllModules(const AllModulesSettings& settings)
{
    // The process id in the name keeps two runs at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("qldevelopbench-" + std::to_string(getpid()));
    fs::create_directories(work);
    ihltest::LibraryFolder folder(ihltest::RoadBundles());
    const std::string peer = settings.peer ? FindDcrawEmu() : std::string();
    std::printf("through the image handling library from %s; threads 1 and %d; median of %d%s\n",
                folder.PlugIns().c_str(), settings.threads, settings.repeats,
                settings.peer && peer.empty() ? "; dcraw_emu not on PATH (scripts/install-packages bench)" : "");
    std::printf("%-6s %-9s %7s %9s %8s %12s %12s %9s %10s %10s\n", "codec", "develop", "threads", "seconds", "MP/s",
                "x one thread", "working MiB", "own MP/s", "dcraw MP/s", "dcraw_emu");
    // One thread comes first because its median is the base of the later row's "x one thread"
    // column.
    std::vector<int> threadCounts = {1};
    if (settings.threads > 1)
        threadCounts.push_back(settings.threads);
    int failures = 0;
    for (const ihltest::RoadCodec& codec : ihltest::RoadCodecs()) {
        if (!settings.codecs.empty() &&
            std::find(settings.codecs.begin(), settings.codecs.end(), codec.name) == settings.codecs.end())
            continue;
        const std::string file = (work / (std::string("IMG_") + codec.name + ".VKF")).string();
        const qltest::Bytes bytes = ihltest::RoadFile(codec);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        const double megapixels = double(codec.width) * codec.height / 1e6;
        std::string dng;
        if (!peer.empty()) {
            dng = (work / (std::string(codec.name) + ".dng")).string();
            qltest::MosaicOptions mosaic = codec.mosaic();
            mosaic.exposure = codec.exposure;
            const std::vector<uint16_t> sensor = codec.sensor();
            // Without a DNG the peer's columns show "-" for this codec; the develops still run and
            // the exit code is unaffected.
            if (!WriteMosaicDng(dng, qltest::makeRggbMosaic(mosaic), {sensor[5], sensor[6], codec.width, codec.height}))
                dng.clear();
        }
        for (const RoadDevelop& develop : kDevelops) {
            if (!settings.develop.empty() && settings.develop != develop.name)
                continue;
            double oneThread = 0;
            const std::vector<std::string> peerArguments = PeerArguments(develop.name);
            const bool full = std::string(develop.name) == "full";
            for (int threads : threadCounts) {
                // The peer on as many threads as the row's develop, timed in the same run.
                double peerSeconds = -1;
                if (!dng.empty() && !peerArguments.empty()) {
                    std::vector<double> times;
                    for (int r = 0; r < settings.repeats; ++r)
                        times.push_back(TimePeer(peer, peerArguments, dng, threads));
                    peerSeconds = Median(times);
                }
                // Only full size has an own road to compare, and the callback may be empty
                // (--library-only); -1 prints as "-".
                const double own = full && settings.ownRoad ? settings.ownRoad(codec.name, threads) : -1;
                std::vector<double> times;
                long workingKiB = 0;
                bool failed = false;
                for (int r = 0; r < settings.repeats && !failed; ++r) {
                    const Measure m = DevelopInChild(folder, file, develop, threads);
                    if (m.status != 0) {
                        std::printf("%-6s %-9s %7d develop failed: status %d\n", codec.name, develop.name, threads,
                                    m.status);
                        failed = true;
                        ++failures;
                        break;
                    }
                    times.push_back(m.seconds);
                    // The growth of the peak during the develop, less the client's own output.
                    const long grown = std::max(0L, m.peakAfterKiB - m.peakBeforeKiB);
                    // Keeps the largest of the repeats. A peak going from 100000 to 250000 KiB
                    // with 72000000 bytes of output (70312 KiB) gives 79688 KiB, printed as 77.8
                    // MiB. Growth smaller than the output counts as 0.
                    workingKiB = std::max(workingKiB, std::max(0L, grown - long(m.outputBytes / 1024)));
                }
                if (failed)
                    continue;
                const double median = Median(times);
                if (threads == 1)
                    oneThread = median;
                char peerText[32] = "-", peerSpeed[32] = "-", ownText[32] = "-";
                if (peerSeconds > 0) {
                    // With the peer at 1.5 s and our median at 0.5 s this prints x3.00; for 12
                    // megapixels the peer's speed is then 8.00.
                    std::snprintf(peerText, sizeof peerText, "x%.2f", peerSeconds / median);
                    std::snprintf(peerSpeed, sizeof peerSpeed, "%.2f", megapixels / peerSeconds);
                }
                if (own > 0)
                    std::snprintf(ownText, sizeof ownText, "%.2f", own);
                std::printf("%-6s %-9s %7d %9.3f %8.2f %12.2f %12.1f %9s %10s %10s\n", codec.name, develop.name,
                            threads, median, megapixels / median, oneThread / median, workingKiB / 1024.0, ownText,
                            peerSpeed, peerText);
                std::fflush(stdout);
            }
        }
    }
    std::printf("The eighth and the thumbnail come from the file's embedded pictures at the capture's settings.\n"
                "MP/s of the active area whatever the output size; working memory is the growth of the\n"
                "process's peak during the develop less the output the client keeps; own MP/s is the module's\n"
                "own road at full size on the same threads (qldevelopbench --module, its own kit file);\n"
                "dcraw_emu ran on as many threads as the row (OMP_NUM_THREADS), the whole process, on a DNG of\n"
                "the same sensor samples: its MP/s, and its time over ours (above 1: ours is faster).\n");
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}

}  // namespace bench
