// Stand-in of one of the second line's RAW modules, built once per codec code (MODULE_CODE). It
// develops a synthetic picture of the requested size: R = column, G = row (each mod 256), B =
// 128 at 8 bits a sample; three 16-bit samples of those values times 16 for format 7. The test
// hooks count calls and set the next results.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "ParseBFile.h"
#include "bundle/BundleExport.h"
#include "qlPropertyRecords.h"
#include "qllStream.h"

// The extra level expands MODULE_CODE before pasting: with T2X, CAT3(rawmod, MODULE_CODE, _Init)
// becomes rawmodT2X_Init.
#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
#define CAT3(a, b, c) CAT(CAT(a, b), c)
#define STR2(a) #a
#define STR(a) STR2(a)

namespace {

// The values index g_calls and are the numbers RawModStandIn_Calls takes, so their order matters
// to its callers.
enum Call { kCreate, kDevelop, kUnFocus, kReplace, kDispose, kInit, kCallCount };

uint32_t g_calls[kCallCount];
uint32_t g_nextHandle = 0x100;
int32_t g_developResult = 0;
int32_t g_lastMode = 0;
uint8_t g_lastFormat = 0;
// The image size of each module object, from the file's full-view record.
std::map<uint32_t, std::pair<int32_t, int32_t>> g_sizes;

#pragma pack(push, 1)
// The layout for kind 2, packed to 22 bytes. The edges are inclusive.
struct Request {
    uint16_t kind;
    int32_t left, right, top, bottom;
    int32_t scale;
};
// The layout for every other kind: 20 bytes, as the scale has only 16 bits.
struct ShortRequest {
    uint16_t kind;
    int32_t left, right, top, bottom;
    uint16_t scale;
};
#pragma pack(pop)

// Mode 3 reports every code, mode 1 none, and other modes only the final 100. The callback's
// status is returned, so the receiver can stop the work.
int32_t Progress(qllStream* out, uint16_t code)
{
    qllStatus status = 0;
    if (out->progress != nullptr && (out->progressMode == 3 || (code == 100 && out->progressMode != 1)))
        out->progress(out->context, code, &status);
    return status;
}

int32_t Develop(uint32_t handle, int32_t mode, const void* request, uint8_t format, qllStream* out)
{
    if (out == nullptr || request == nullptr)
        return 0;
    // An unknown handle gets a new 0 x 0 entry, so a whole-image request for it ends in status 96.
    const auto [imageWidth, imageHeight] = g_sizes[handle];
    uint16_t kind;
    // The kind comes first in both layouts and decides how many bytes may be read.
    std::memcpy(&kind, request, 2);
    int32_t left, right, top, bottom, scale;
    if (kind == 2) {
        Request r;
        std::memcpy(&r, request, sizeof r);
        left = r.left, right = r.right, top = r.top, bottom = r.bottom, scale = r.scale;
    } else {
        ShortRequest r;
        std::memcpy(&r, request, sizeof r);
        left = r.left, right = r.right, top = r.top, bottom = r.bottom, scale = r.scale;
    }
    if (scale <= 0 || scale > 4096)
        return 96;
    // Right or bottom 0: the whole image at the scale; a thumbnail is 160 x 120 (168 x 112 for T2X).
    const bool whole = right == 0 || bottom == 0;
    // Scale 4096 is full size: an image 6000 wide at scale 1024 gives 1500. The product is taken
    // in 64 bits. For a part, left 10 and right 19 give 10 columns.
    int64_t width = whole ? int64_t(imageWidth) * scale / 4096 : right - left + 1;
    int64_t height = whole ? int64_t(imageHeight) * scale / 4096 : bottom - top + 1;
    // These two modes ignore the requested area and use the fixed thumbnail size, starting at the
    // origin.
    if (mode == 1 || mode == 512) {
        const bool t2x = std::strcmp(STR(MODULE_CODE), "T2X") == 0;
        width = t2x ? 168 : 160, height = t2x ? 112 : 120, left = top = 0;
    }
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        return 96;
    const size_t sample = format == 7 ? 2 : 1;
    std::vector<uint8_t> row(size_t(width) * 3 * sample);
    qllStatus status = 0;
    out->open(out->context, 3, &status);
    if (status == 0)
        status = Progress(out, 3);
    for (int64_t y = 0; y < height && status == 0; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            // The pattern follows image coordinates, not output ones: a part starting at column
            // 300 begins with R = 44.
            const uint16_t v[3] = {uint16_t((left + x) & 255), uint16_t((top + y) & 255), 128};
            for (int k = 0; k < 3; ++k) {
                if (sample == 1) {
                    row[size_t(x) * 3 + k] = uint8_t(v[k]);
                } else {
                    const uint16_t w = uint16_t(v[k] * 16);
                    std::memcpy(&row[(size_t(x) * 3 + k) * 2], &w, 2);
                }
            }
        }
        uint32_t n = uint32_t(row.size());
        out->write(out->context, row.data(), &n, &status);
        // Rows report from 7 up to 99, leaving 100 for after the close. With 200 rows, the first
        // gives 7 + 92 / 200 = 7 and the last 7 + 92 = 99. A nonzero answer ends the loop.
        if (status == 0)
            status = Progress(out, uint16_t(7 + 92 * (y + 1) / height));
    }
    qllStatus closed = 0;
    // The close also runs after a failed row. Its own error is returned only if nothing failed
    // before it.
    out->close(out->context, &closed);
    if (status == 0)
        status = Progress(out, 100);
    return status != 0 ? status : closed;
}

}  // namespace

PANOQUILT_EXPORT int32_t CAT3(rawmod, MODULE_CODE, _Init)(void)
{
    ++g_calls[kInit];
    return INIT_RESULT;
}

PANOQUILT_EXPORT int32_t CAT3(VORud_Create, MODULE_CODE, RawObject)(qllStream* source, uint32_t* handle)
{
    ++g_calls[kCreate];
    parseb::CameraFile file;
    qlBaseFullViewProperties fullView{};
    // An unreadable file or a short record is no error: the object is still created, with size 0 x
    // 0.
    if (file.Read(source, true) == 0)
        if (const parseb::Chunk* c = file.Find(parseb::kFullView); c != nullptr && c->data.size() >= sizeof fullView)
            std::memcpy(&fullView, c->data.data(), sizeof fullView);
    *handle = g_nextHandle++;
    g_sizes[*handle] = {fullView.storedWidth, fullView.storedHeight};
    return 0;
}

PANOQUILT_EXPORT int32_t CAT(VORud_Develop, MODULE_CODE)(uint32_t handle, int32_t mode, uint8_t format, void*,
                                                         qllStream* output, const void* request)
{
    ++g_calls[kDevelop];
    g_lastMode = mode;
    g_lastFormat = format;
    // The call is counted and its mode and format noted before this, so a forced result still
    // shows in the hooks.
    if (g_developResult != 0)
        return g_developResult;
    // Modes 7 and 8 succeed without touching the output.
    return mode == 7 || mode == 8 ? 0 : Develop(handle, mode, request, format, output);
}

PANOQUILT_EXPORT int32_t CAT3(VORud_UnFocus, MODULE_CODE, RawObject)(uint32_t)
{
    ++g_calls[kUnFocus];
    return 0;
}

PANOQUILT_EXPORT int32_t CAT3(VORud_ReplaceStreamOf, MODULE_CODE, Raw)(uint32_t, qllStream*)
{
    ++g_calls[kReplace];
    return 0;
}

PANOQUILT_EXPORT int32_t CAT3(VORud_Dispose, MODULE_CODE, RawObject)(uint32_t)
{
    ++g_calls[kDispose];
    return 0;
}

// A number outside the list gives 0.
PANOQUILT_EXPORT uint32_t RawModStandIn_Calls(int32_t call)
{
    return call >= 0 && call < kCallCount ? g_calls[call] : 0;
}

// Clears the counts and the forced result. The last mode and format, the handle counter and the
// stored sizes stay.
PANOQUILT_EXPORT void RawModStandIn_Reset(void)
{
    std::memset(g_calls, 0, sizeof g_calls);
    g_developResult = 0;
}

// The status holds for every later develop call until it is set to 0 or reset.
PANOQUILT_EXPORT void RawModStandIn_SetDevelopResult(int32_t status)
{
    g_developResult = status;
}

PANOQUILT_EXPORT int32_t RawModStandIn_LastMode(void)
{
    return g_lastMode;
}
