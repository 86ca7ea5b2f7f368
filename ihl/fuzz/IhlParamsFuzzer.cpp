// Feeds arbitrary bytes to the image handling library's develop-parameter calls on a RAW image
// (the fixture kit's EC140 file), over the real bundles it loads: the bytes as a parameter
// value file of every kind (tone curves, parameter stream, Tintset), as a parameter stream
// copied into the RAW object, and as the Tintset data a parameter value points at, which is
// then checked, written back to a file and developed with. Every call must answer with a
// status, touch nothing outside its buffers and give back all the memory it took.
#include <algorithm>
#include <cstring>
#include <vector>

#include "IhlFuzzLibrary.h"
#include "RoadCodecs.h"
#include "ihlDevelopApi.h"
#include "ihlImageHandling.h"

namespace {

using ihlfuzz::Stream;

struct Calls {
    decltype(&IHL_CreateImageObject) createObject = nullptr;
    decltype(&IHL_DisposeImageObject) disposeObject = nullptr;
    decltype(&IHL_ReadParamValueFile) readFile = nullptr;
    decltype(&IHL_WriteParamValueFile) writeFile = nullptr;
    decltype(&IHL_CopyStrmPrmToRawObj) streamToObject = nullptr;
    decltype(&IHL_CopyRawObjPrmToStrm) objectToStream = nullptr;
    decltype(&IHL_SetParamValue) setValue = nullptr;
    decltype(&IHL_IsSupportParamValue) supportsValue = nullptr;
    decltype(&IHL_ReflectParamValues) reflect = nullptr;
    decltype(&IHL_Develop) develop = nullptr;
};

Calls g_calls;
qltest::Bytes g_raw;

// The kinds of parameter value files: three tone-curve files, the parameter stream, Tintset.
constexpr uint32_t kFileKinds[] = {0x5013, 0x5016, 0x5017, 0x7021, 0x6010};
constexpr uint32_t kTintset = 0x6010;
// The Tintset data at their largest: a 476-byte header and a table of 4374 bytes.
constexpr size_t kTintsetBytes = 476 + 4374;

// The RAW image, disposed with this object.
class RawImage {
public:
    RawImage() : m_file(g_raw.data(), g_raw.size())
    {
        if (!m_file.ok() || g_calls.createObject(m_file.get(), nullptr, &m_handle) != 0)
            m_handle = 0;
    }
    ~RawImage()
    {
        if (m_handle != 0)
            g_calls.disposeObject(m_handle);
    }
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;
    uintptr_t handle() const { return m_handle; }

private:
    Stream m_file;
    uintptr_t m_handle = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ihlfuzz::Library("ihl_params_fuzzer");
    using ihlfuzz::Bind;
    Bind(g_calls.createObject, "IHL_CreateImageObject");
    Bind(g_calls.disposeObject, "IHL_DisposeImageObject");
    Bind(g_calls.readFile, "IHL_ReadParamValueFile");
    Bind(g_calls.writeFile, "IHL_WriteParamValueFile");
    Bind(g_calls.streamToObject, "IHL_CopyStrmPrmToRawObj");
    Bind(g_calls.objectToStream, "IHL_CopyRawObjPrmToStrm");
    Bind(g_calls.setValue, "IHL_SetParamValue");
    Bind(g_calls.supportsValue, "IHL_IsSupportParamValue");
    Bind(g_calls.reflect, "IHL_ReflectParamValues");
    Bind(g_calls.develop, "IHL_Develop");
    g_raw = ihltest::RoadFile(ihltest::RoadCodecs().front());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        RawImage raw;
        if (raw.handle() == 0)
            return 0;
        for (uint32_t kind : kFileKinds) {
            Stream file(data, size), back;
            if (file.ok() && g_calls.readFile(file.get(), kind, raw.handle()) == 0 && back.ok())
                g_calls.writeFile(raw.handle(), kind, back.get());
        }
        Stream parameters(data, size), back;
        if (parameters.ok() && g_calls.streamToObject(parameters.get(), raw.handle()) == 0 && back.ok())
            g_calls.objectToStream(raw.handle(), back.get());
    }
    // The Tintset data live with the caller for as long as the object may read them.
    std::vector<uint8_t> tintset(kTintsetBytes, 0);
    std::copy_n(data, std::min(size, tintset.size()), tintset.begin());
    RawImage raw;
    if (raw.handle() == 0)
        return 0;
    const intptr_t value = reinterpret_cast<intptr_t>(tintset.data());
    uint32_t answer = 0;
    g_calls.supportsValue(raw.handle(), kTintset, value, &answer);
    if (g_calls.setValue(raw.handle(), kTintset, value) == 0) {
        Stream written;
        if (written.ok())
            g_calls.writeFile(raw.handle(), kTintset, written.get());
        g_calls.reflect(raw.handle(), 1);
        Stream pixels;
        qlDevT_Dimension dimension{};
        if (pixels.ok())
            g_calls.develop(raw.handle(), IHL_DEVELOP_THUMBNAIL, IHL_KIND_PIXELS, &dimension, pixels.get());
    }
    return 0;
}
