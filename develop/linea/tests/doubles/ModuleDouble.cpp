// A stand-in RAW module: answers the five module exports under its module's names, keeps a
// count of every call and the last develop call's arguments, and in white-balance mode writes a
// recognisable pattern into its module's white-balance area of the parameter block.
#include <cstdint>
#include <cstring>

#include "bundle/BundleExport.h"
#include "qllStream.h"

#define CAT3(a, b, c) a##b##c
#define NAME3(a, b, c) CAT3(a, b, c)
#define NAME2(a, b) NAME3(a, b, )

namespace {

#pragma pack(push, 2)
struct Request {
    int16_t kind;
    int32_t left, right, top, bottom, scale;
};
#pragma pack(pop)

struct ModuleObject {
    qllStream* source;
};

enum Call { kCreate, kDevelop, kUnFocus, kReplace, kDispose, kCallCount };

uint32_t g_calls[kCallCount];
int32_t g_createStatus;
uint32_t g_lastMode;
Request g_lastRequest;
uint8_t g_lastKind;
uint8_t g_lastBlock[486];
bool g_lastOutputNull;
constexpr uint8_t kPattern = 0xA5;
constexpr int32_t kBadArgument = 96;

}  // namespace

PANOQUILT_EXPORT int32_t NAME3(VORud_Create, MODULE_SUFFIX, RawObject)(qllStream* file, uintptr_t* object)
{
    ++g_calls[kCreate];
    if (file == nullptr || object == nullptr)
        return kBadArgument;
    if (g_createStatus != 0)
        return g_createStatus;
    *object = reinterpret_cast<uintptr_t>(new ModuleObject{file});
    return 0;
}

PANOQUILT_EXPORT int32_t NAME2(VORud_Develop, MODULE_SUFFIX)(uintptr_t object, uint32_t mode, Request request,
                                                              uint8_t kind, void* block, qllStream* output)
{
    ++g_calls[kDevelop];
    g_lastMode = mode;
    g_lastRequest = request;
    g_lastKind = kind;
    g_lastOutputNull = output == nullptr;
    if (block != nullptr)
        std::memcpy(g_lastBlock, block, WB_OFFSET + WB_SIZE <= 348 ? 348 : (WB_OFFSET == 52 ? 484 : 486));
    if (object == 0)
        return kBadArgument;
    if (mode == 7 && block != nullptr)
        std::memset(static_cast<uint8_t*>(block) + WB_OFFSET, kPattern, WB_SIZE);
    return 0;
}

PANOQUILT_EXPORT int32_t NAME3(VORud_UnFocus, MODULE_SUFFIX, RawObject)(uintptr_t object)
{
    ++g_calls[kUnFocus];
    return object == 0 ? kBadArgument : 0;
}

PANOQUILT_EXPORT int32_t NAME3(VORud_ReplaceStreamOf, MODULE_SUFFIX, Raw)(uintptr_t object, qllStream* source)
{
    ++g_calls[kReplace];
    if (object == 0)
        return kBadArgument;
    reinterpret_cast<ModuleObject*>(object)->source = source;
    return 0;
}

PANOQUILT_EXPORT int32_t NAME3(VORud_Dispose, MODULE_SUFFIX, RawObject)(uintptr_t object)
{
    ++g_calls[kDispose];
    if (object == 0)
        return kBadArgument;
    delete reinterpret_cast<ModuleObject*>(object);
    return 0;
}

// The script.
PANOQUILT_EXPORT void ModuleDouble_Reset()
{
    std::memset(g_calls, 0, sizeof g_calls);
    g_createStatus = 0;
    g_lastMode = 0;
    std::memset(g_lastBlock, 0, sizeof g_lastBlock);
}

PANOQUILT_EXPORT void ModuleDouble_SetCreateStatus(int32_t status)
{
    g_createStatus = status;
}

// 0 create, 1 develop, 2 unfocus, 3 replace stream, 4 dispose.
PANOQUILT_EXPORT uint32_t ModuleDouble_Calls(uint32_t call)
{
    return call < kCallCount ? g_calls[call] : 0;
}

PANOQUILT_EXPORT uint32_t ModuleDouble_LastMode()
{
    return g_lastMode;
}

PANOQUILT_EXPORT uint32_t ModuleDouble_LastKind()
{
    return g_lastKind;
}

PANOQUILT_EXPORT int32_t ModuleDouble_LastOutputWasNull()
{
    return g_lastOutputNull ? 1 : 0;
}

PANOQUILT_EXPORT void ModuleDouble_LastRequest(int32_t* fields)
{
    const int32_t values[] = {g_lastRequest.kind, g_lastRequest.left, g_lastRequest.right, g_lastRequest.top,
                              g_lastRequest.bottom, g_lastRequest.scale};
    std::memcpy(fields, values, sizeof values);
}

PANOQUILT_EXPORT const uint8_t* ModuleDouble_LastBlock()
{
    return g_lastBlock;
}
