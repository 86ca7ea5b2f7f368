// A stand-in for the outside camera-file parser: a ".KF2" file here is a list of properties,
// each a 32-bit id, a 32-bit size and the data (little-endian), read whole through the stream
// adapter the library hands over. Properties that are set are remembered for the tests.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "bundle/BundleExport.h"

namespace {

struct Adapter {
    void* context;
    int32_t (*read)(void* context, uint32_t count, void* buffer, uint32_t* got);
    int32_t (*write)(void* context, uint32_t count, const void* buffer, uint32_t* put);
    int32_t (*seek)(void* context, int32_t offset, uint16_t origin);
    int32_t (*tell)(void* context, uint32_t* position);
    int32_t (*size)(void* context, uint32_t* size);
};

std::map<uint32_t, std::vector<uint8_t>> g_properties;
std::map<uint32_t, std::vector<uint8_t>> g_written;
int32_t g_initialized = 0;
int32_t g_terminated = 0;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

PANOQUILT_EXPORT int32_t KzsCfpInitialize()
{
    ++g_initialized;
    g_properties.clear();
    return 0;
}

PANOQUILT_EXPORT int32_t KzsCfpCreateRefWithStream(Adapter* adapter, uint32_t typeCode, uintptr_t* reference)
{
    if (typeCode != 0x2E4B4632u)  // ".KF2"
        return 1;
    uint32_t size = 0;
    if (int32_t s = adapter->size(adapter->context, &size); s != 0)
        return s;
    std::vector<uint8_t> file(size);
    uint32_t got = 0;
    if (size > 0) {
        if (int32_t s = adapter->read(adapter->context, size, file.data(), &got); s != 0)
            return s;
    }
    for (size_t at = 0; at + 8 <= got;) {
        const uint32_t id = Le32(&file[at]);
        const uint32_t length = Le32(&file[at + 4]);
        at += 8;
        if (length > got - at)
            return 2;
        g_properties[id].assign(file.begin() + long(at), file.begin() + long(at + length));
        at += length;
    }
    *reference = 1;
    return 0;
}

PANOQUILT_EXPORT int32_t KzsCfpGetPropertyData(uintptr_t, uint32_t id, uint32_t, uint32_t size, void* out)
{
    auto found = g_properties.find(id);
    if (found == g_properties.end() || found->second.size() != size)
        return 3;
    std::memcpy(out, found->second.data(), size);
    return 0;
}

PANOQUILT_EXPORT int32_t KzsCfpSetPropertyData(uintptr_t, uint32_t id, uint32_t, uint32_t size, const void* in)
{
    const auto* bytes = static_cast<const uint8_t*>(in);
    g_written[id].assign(bytes, bytes + size);
    return 0;
}

PANOQUILT_EXPORT int32_t KzsCfpTerminate()
{
    ++g_terminated;
    return 0;
}

// The model id the library wrote, and how often the parser was started and ended.
PANOQUILT_EXPORT void CameraFileParserStandInState(uint32_t out[3])
{
    auto model = g_written.find(1);
    out[0] = model != g_written.end() && model->second.size() == 4 ? Le32(model->second.data()) : 0;
    out[1] = uint32_t(g_initialized);
    out[2] = uint32_t(g_terminated);
}
