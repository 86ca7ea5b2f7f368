// Feeds arbitrary bytes to the eight RAW module bundles through their exports, as the develop
// library calls them: the bundle the input's first byte names reads the rest as a file (its
// develop-information reader, where it has one, and the creation of a RAW object from the
// stream), and an object it makes is developed as the first byte asks (not at all, as the
// thumbnail, at a scale, or at full size through the full pipeline on a small area), unfocused,
// given its stream again and disposed of. Every call must answer with a status, touch nothing outside its buffers
// and give back all the memory it took.
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "BundleModules.h"
#include "bundle/Bundle.h"
#include "qlEC223DevelopInfo.h"
#include "streams/qlStreams.h"
#include "ByteWriter.h"
#include "support/CaptureStream.h"
#include "support/ModuleExports.h"

namespace {

// The file as a stream of the shared memory streams, which the modules read as any client's.
struct FileStream {
    explicit FileStream(const qltest::Bytes& bytes)
        : stream(qlCreateMemStreamOnBuffer(uint32_t(bytes.size()), const_cast<uint8_t*>(bytes.data()),
                                           QLL_PROGRESS_NONE, nullptr))
    {
    }
    ~FileStream() { qlDisposeMemStream(stream, 0); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    qllStream* stream;
};

struct LoadedModule {
    platform::Bundle bundle;
    rawtest::ModuleExports exports;
    // The develop-information reader, of the VKF modules' type or of the VK2 module's.
    int32_t (*readInfo)(qllStream*, void*) = nullptr;
    int32_t (*readVk2Info)(qllStream*, ec223::qlVK2developInfo*) = nullptr;
};

std::vector<LoadedModule>* g_modules = nullptr;

// Larger than every module's develop-information record.
constexpr size_t kInfoBytes = 32 * 1024;
// Larger than every module's parameter block.
constexpr size_t kParamsBytes = 2048;

void Develop(const rawtest::ModuleExports& e, qlcRawInfo* raw, uint32_t mode, const qlcDevelopRequest& request,
             uint8_t kind)
{
    std::vector<uint8_t> block(kParamsBytes, 0);
    rawtest::CaptureStream out(QLL_PROGRESS_EVERY_STEP, false);
    e.develop(raw, mode, request, kind, reinterpret_cast<qlcDevelopParams*>(block.data()), out.stream());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::vector<LoadedModule> modules(rawfuzz::kBundleModuleCount);
    for (size_t i = 0; i < rawfuzz::kBundleModuleCount; ++i) {
        const rawfuzz::BundleModule& m = rawfuzz::kBundleModules[i];
        LoadedModule& loaded = modules[i];
        if (platform::Bundle::OpenByName(RAWMOD_FUZZ_PLUGINS, m.bundle, loaded.bundle) != 0 ||
            loaded.bundle.Load() != 0) {
            std::fprintf(stderr, "rawmod_bundle_fuzzer: cannot load %s from %s\n", m.bundle, RAWMOD_FUZZ_PLUGINS);
            std::exit(1);
        }
        // The reader's name differs by module; the others are bound by family.
        loaded.exports.bind(loaded.bundle, m.family);
        if (!loaded.exports.create || !loaded.exports.develop || !loaded.exports.dispose ||
            !loaded.exports.unfocus || !loaded.exports.replace) {
            std::fprintf(stderr, "rawmod_bundle_fuzzer: %s lacks an export of %s\n", m.bundle, m.family);
            std::exit(1);
        }
        if (m.readInfo && std::string(m.readInfo) == "qlGetVK2developInfo")
            loaded.readVk2Info = reinterpret_cast<decltype(loaded.readVk2Info)>(loaded.bundle.GetFunction(m.readInfo));
        else if (m.readInfo)
            loaded.readInfo = reinterpret_cast<decltype(loaded.readInfo)>(loaded.bundle.GetFunction(m.readInfo));
    }
    g_modules = &modules;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const rawfuzz::BundleInput input = rawfuzz::ReadBundleInput(data[0]);
    const LoadedModule& m = (*g_modules)[input.module];
    const qltest::Bytes file(data + 1, data + size);
    if (m.readInfo || m.readVk2Info) {
        FileStream s(file);
        qllStatus status = 0;
        s.stream->open(s.stream->context, QLL_OPEN_READ, &status);
        if (m.readInfo) {
            std::vector<uint8_t> info(kInfoBytes, 0);
            m.readInfo(s.stream, info.data());
        } else {
            auto info = std::make_unique<ec223::qlVK2developInfo>();
            m.readVk2Info(s.stream, info.get());
        }
        s.stream->close(s.stream->context, &status);
    }
    FileStream s(file);
    qlcRawInfo* raw = nullptr;
    if (m.exports.create(s.stream, &raw) != 0 || raw == nullptr)
        return 0;
    const rawtest::ModuleExports& e = m.exports;
    // A develop decodes the whole sensor first, some seconds of a sanitized run, and the full
    // pipeline takes a minute or two: the input's first byte picks at most one of them.
    switch (input.develop) {
    case rawfuzz::BundleDevelop::None: break;
    case rawfuzz::BundleDevelop::Thumbnail: Develop(e, raw, 1, qlcDevelopRequest{2, 0, 0, 0, 0, 4096}, 4); break;
    case rawfuzz::BundleDevelop::Scaled: Develop(e, raw, 2, qlcDevelopRequest{2, 0, 0, 0, 0, 512}, 7); break;
    case rawfuzz::BundleDevelop::FullSize: Develop(e, raw, 0, qlcDevelopRequest{2, 16, 79, 16, 63, 4096}, 4); break;
    }
    e.unfocus(raw);
    FileStream again(file);
    e.replace(raw, again.stream);
    e.dispose(raw);
    return 0;
}
