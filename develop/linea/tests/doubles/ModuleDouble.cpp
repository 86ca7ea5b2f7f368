// A stand-in RAW module: answers the five module exports under its module's names, keeps a
// count of every call and the last develop call's arguments; in white-balance mode it writes a
// recognisable pattern into its module's white-balance area of the parameter block, otherwise it
// develops a gradient of the requested size into the output, reporting progress as it goes.
#include <cstdint>
#include <cstring>
#include <vector>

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
constexpr int32_t kNoOutput = 98;
constexpr int32_t kUnsupported = 7;
constexpr uint32_t kModeTypeBits = 0x0FFFFFFF;  // the top bits carry a task count
constexpr int32_t kFullScale = 4096;
constexpr int32_t kCameraWidth = 800, kCameraHeight = 600;

// The picture every double develops: red rises along a line, green down the picture, blue is
// fixed; 16-bit lines carry each 8-bit value in both bytes.
uint8_t Red(int32_t x, int32_t width)
{
    return static_cast<uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
}

uint8_t Green(int32_t y, int32_t height)
{
    return static_cast<uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
}

constexpr uint8_t kBlue = 100;

qllStatus Report(qllStream* output, uint16_t percent, bool final)
{
    return final ? qllReportCompletion(output) : qllReportProgress(output, percent);
}

// Writes the lines top first, reporting progress after each; a nonzero progress status stops it.
int32_t WritePicture(uint32_t type, const Request& request, uint8_t kind, qllStream* output)
{
    // 0x87 is the 16-bit kind of the EC404_301 module.
    if (kind != 4 && kind != 7 && kind != 0x87)
        return kUnsupported;
    int32_t width = 160, height = 120;
    if (type != 1 && request.left < request.right && request.top < request.bottom) {
        // A rectangle is in pixels of the picture at the request's scale.
        width = request.right - request.left + 1;
        height = request.bottom - request.top + 1;
    } else if (type != 1) {
        // No rectangle: the whole picture of the tests' cameras at the scale.
        width = (kCameraWidth * request.scale + kFullScale / 2) / kFullScale;
        height = (kCameraHeight * request.scale + kFullScale / 2) / kFullScale;
    }
    if (width <= 0 || height <= 0 || output->open == nullptr || output->write == nullptr || output->close == nullptr)
        return kBadArgument;
    qllStatus status = 0;
    output->open(output->context, QLL_OPEN_WRITE, &status);
    if (status != 0)
        return status;
    const uint32_t sampleBytes = kind == 4 ? 1 : 2;
    std::vector<uint8_t> line(size_t(width) * 3 * sampleBytes);
    status = Report(output, 0, false);
    uint16_t reported = 0;
    for (int32_t y = 0; y < height && status == 0; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t rgb[3] = {Red(x, width), Green(y, height), kBlue};
            for (int c = 0; c < 3; ++c) {
                if (sampleBytes == 2) {
                    const uint16_t v = static_cast<uint16_t>(rgb[c] * 257);
                    std::memcpy(&line[(size_t(x) * 3 + c) * 2], &v, 2);
                } else {
                    line[size_t(x) * 3 + c] = rgb[c];
                }
            }
        }
        uint32_t length = static_cast<uint32_t>(line.size());
        output->write(output->context, line.data(), &length, &status);
        if (status == 0 && length != line.size())
            status = kBadArgument;
        const auto percent = static_cast<uint16_t>((y + 1) * 100 / height);
        if (status == 0 && percent != reported) {
            reported = percent;
            status = Report(output, percent, percent == 100);
        }
    }
    qllStatus closed = 0;
    output->close(output->context, &closed);
    return status != 0 ? status : closed;
}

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
    if (mode == 7) {
        if (block != nullptr)
            std::memset(static_cast<uint8_t*>(block) + WB_OFFSET, kPattern, WB_SIZE);
        return 0;
    }
    if (output == nullptr)
        return kNoOutput;
    return WritePicture(mode & kModeTypeBits, request, kind, output);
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
