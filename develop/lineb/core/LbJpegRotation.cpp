/*
 * Turns a camera JPEG and rebuilds it as a DCF file whose metadata fits the new orientation.
 * RotateJpeg parses the file into view records, property runs and a thumbnail, turns first the
 * thumbnail and then the main image into memory streams, and hands both to qlDcfWrite. Just before
 * that write, qlRotateProperties edits the description and the listed records in place, so the
 * thumbnail's description is copied earlier. A file that yields no thumbnail skips this path, and
 * the codec turns it straight into the output. Rotations 1, 2 and 3 mean 90, 180 and 270 degrees.
 */
#include "LbJpegRotation.h"

#include <cstring>
#include <utility>
#include <vector>

#include "DevScratchRecord.h"
#include "DevStage.h"
#include "LbDcfWriter.h"
#include "LbOutsideCalls.h"
#include "LbOwnedStreams.h"
#include "LbPropertyLists.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"

namespace devlibb {

namespace {

// RotateJpeg allots two entries more than this, one for an added property 131 and one for the null
// that ends the list, so 100 parsed records still fit.
constexpr uint32_t kListCapacity = 100;
constexpr int32_t kNoThumbnailParse = 44;

qlRuntimeTypeProperty* First(qlRuntimeTypeProperty** list, uint32_t count, uint16_t id)
{
    return devlib::FindRecord(list, count, id);
}

void Swap16(qlRuntimeTypeProperty* p, uint32_t a, uint32_t b)
{
    const uint16_t x = Get16(p, a);
    Set16(p, a, Get16(p, b));
    Set16(p, b, x);
}

// Records shorter than the fields a turn edits are left as they are.
bool Holds(const qlRuntimeTypeProperty* p, uint32_t bytes)
{
    return p != nullptr && RecordLength(p) >= bytes;
}

// The low four bits hold a code that the tables turn: r = 1 runs 0, 3, 1, 2 and back to 0, and the
// other table is its inverse. Code 4 stays, and 5 to 15 become 0. Of the top two bits, 0x4000 is
// set when both were clear, otherwise both end clear: 0x0001 with r = 1 gives 0x4002.
uint16_t TurnFlags(uint16_t flags, int16_t r)
{
    uint16_t result = (flags & 0xC000) == 0 ? 0x4000 : 0;
    const uint16_t code = flags & 0xF;
    constexpr uint16_t kQuarter[4] = {3, 2, 0, 1};
    constexpr uint16_t kThreeQuarter[4] = {2, 3, 1, 0};
    if (code < 4)
        result |= r == 1 ? kQuarter[code] : kThreeQuarter[code];
    else if (code == 4)
        result |= 4;
    return result;
}

// A zero ratio stays zero, which avoids dividing by it.
float Reciprocal(float v)
{
    return v != 0.0f ? 1.0f / v : v;
}

}  // namespace

int32_t qlRotateProperties(qlBaseFullViewProperties* d, uint32_t* count, qlRuntimeTypeProperty** list,
                           int16_t r, qllStream* spare)
{
    if (qlRuntimeTypeProperty* p = First(list, *count, 7); Holds(p, 4))
        std::memset(RecordData(p), 0, 4);
    const int32_t add = r == 1 ? 90 : r == 2 ? 180 : r == 3 ? 270 : 0;
    if (qlRuntimeTypeProperty* p = First(list, *count, 131); p != nullptr) {
        if (Holds(p, 4)) {
            int32_t angle;
            std::memcpy(&angle, RecordData(p), 4);
            // Adding 360 before the second remainder brings negative angles into 0 to 359: -180 +
            // 90 = -90 becomes 270, while 270 + 180 = 450 becomes 90.
            angle = ((angle + add) % 360 + 360) % 360;
            std::memcpy(RecordData(p), &angle, 4);
        }
    } else {
        // Without a stored angle the start counts as 0, so the new record holds the turn itself: 2
        // bytes of id, 4 of length, 4 of data. Its memory comes by way of spare, which therefore
        // has to outlive the list.
        uint8_t record[10];
        const uint16_t id = 131;
        const uint32_t length = 4;
        std::memcpy(record, &id, 2);
        std::memcpy(record + 2, &length, 4);
        std::memcpy(record + 6, &add, 4);
        qllStatus s = 0;
        uint32_t n = sizeof record;
        if (spare == nullptr || spare->write == nullptr)
            return kErrNullArgument;
        spare->write(spare->context, record, &n, &s);
        if (s != 0)
            return s;
        // Another library's stream gives no pointer to its memory: the list then points to a
        // copy, never to nothing.
        list[*count] = devlib::ScratchRecord(spare, record, sizeof record);
        ++*count;
        list[*count] = nullptr;
    }
    const bool quarter = r == 1 || r == 3;
    if (qlRuntimeTypeProperty* p = First(list, *count, 135); quarter && Holds(p, 8))
        Swap16(p, 4, 6);
    // A half turn keeps width and height, so the swaps below are for quarter turns.
    if (!quarter)
        return kOk;
    std::swap(d->view.width, d->view.height);
    d->view.aspectRatio = Reciprocal(d->view.aspectRatio);
    std::swap(d->view.xResolution, d->view.yResolution);
    std::swap(d->storedWidth, d->storedHeight);
    d->storedAspectRatio = Reciprocal(d->storedAspectRatio);
    if (qlRuntimeTypeProperty* p = First(list, *count, 3); Holds(p, 12)) {
        const uint16_t v = Get16(p, 0);
        Set16(p, 0, uint16_t((v >> 8) | (v << 8)));
        // For the signed pair a (byte 3) and b (byte 2), r = 1 gives (b, -a) and r = 3 gives (-b,
        // a), so the two undo each other: (5, 2) becomes (2, -5) and then (5, 2) again.
        const int8_t b = int8_t(RecordData(p)[2]), a = int8_t(RecordData(p)[3]);
        const int8_t na = r == 1 ? b : int8_t(-b);
        const int8_t nb = r == 1 ? int8_t(-a) : a;
        RecordData(p)[3] = uint8_t(na);
        RecordData(p)[2] = uint8_t(nb);
        Swap16(p, 6, 8);
        Set16(p, 10, TurnFlags(Get16(p, 10), r));
    }
    if (qlRuntimeTypeProperty* p = First(list, *count, 4); Holds(p, 8))
        Swap16(p, 4, 6);
    // The 8-byte groups at offsets 8 and 16 trade places, hence the 24-byte minimum.
    if (qlRuntimeTypeProperty* p = First(list, *count, 8); Holds(p, 24)) {
        uint8_t group[8];
        std::memcpy(group, RecordData(p) + 8, 8);
        std::memmove(RecordData(p) + 8, RecordData(p) + 16, 8);
        std::memcpy(RecordData(p) + 16, group, 8);
    }
    return kOk;
}

int32_t RotateJpeg(qllStream* source, int16_t r, qllStream* output)
{
    OwnedStreams streams;
    qllStream* props[4];
    for (qllStream*& p : props)
        if ((p = streams.Keep(qlCreateGrowMemStream(2048, QLL_PROGRESS_NONE, nullptr, "RttPropStrm"))) == nullptr)
            return kNoMemStream;
    qllStream* normal = streams.Keep(qlCreateGrowMemStream(512 * 1024, QLL_PROGRESS_NONE, nullptr, "NormalThumb"));
    if (normal == nullptr)
        return kNoMemStream;
    qlBaseViewProperties view{};
    qlBaseFullViewProperties d{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    const int32_t parsed = ParseThumbnailFileStreamEx2(source, 0, &view, &d, nullptr, &picture, &shooting, props[0],
                                                       props[1], props[2], normal);
    std::vector<qlRuntimeTypeProperty*> list(kListCapacity + 2, nullptr);
    uint32_t count = 0;
    // The three property runs are joined into one list, each limited to the room left; props[3]
    // stays free for the angle record.
    for (int i = 0; i < 3 && parsed == 0; ++i) {
        const auto* run = static_cast<const qlRuntimeTypeProperty*>(qlGetMemStreamBuffer(props[i]));
        count += qlSplitRuntimeProperties(qlGetMemStreamLength(props[i]), run, list.data() + count,
                                          kListCapacity - count);
    }
    // An empty thumbnail, or a status whose low 16 bits are 44, sends the whole file to the codec
    // with option 2, and no properties are rewritten here. Other parse errors are returned.
    if (parsed != 0 || qlGetMemStreamLength(normal) == 0) {
        if (qlGetMemStreamLength(normal) == 0 || (parsed & 0xFFFF) == kNoThumbnailParse)
            return CodeRotateJPEG(source, output, r, 2);
        return parsed;
    }

    qllStream* rotSrc = streams.Keep(qlCreateStepMemStream(1024 * 1024, QLL_PROGRESS_EVERY_STEP, nullptr, "RotSrc"));
    qllStream* rotThumb =
        streams.Keep(qlCreateGrowMemStream(512 * 1024, QLL_PROGRESS_EVERY_STEP, nullptr, "RotThumb"));
    if (rotSrc == nullptr || rotThumb == nullptr)
        return kNoMemStream;
    int32_t status = 0;
    qllStream* outProgress = devlib::qlDevCreateProgressStage(nullptr, output, 7, &status);
    if (outProgress == nullptr)
        return status;
    streams.progress.push_back(outProgress);
    qllStream* thumbProgress = devlib::qlDevCreateProgressStage(outProgress, rotThumb, 7, &status);
    if (thumbProgress == nullptr)
        return status;
    streams.progress.push_back(thumbProgress);
    qllStream* srcProgress = devlib::qlDevCreateProgressStage(outProgress, rotSrc, 7, &status);
    if (srcProgress == nullptr)
        return status;
    streams.progress.push_back(srcProgress);

    const bool quarter = r == 1 || r == 3;
    if (view.width == 160 && view.height == 120) {
        status = CodeRotateJPEG(normal, thumbProgress, r, 0);
    } else {
        // Three bytes per pixel plus 1024 more, so 320 x 240 gives 231424. From 0x10000000 up no
        // buffer is made, and the null streams lead to kErrNoMemory.
        const uint64_t capacity = uint64_t(view.width) * view.height * 3 + 1024;
        qllStream* flat = capacity < 0x10000000
                              ? streams.Keep(qlCreateGrowMemStream(uint32_t(capacity), QLL_PROGRESS_NONE, nullptr,
                                                                   "buffer Strem"))
                              : nullptr;
        qllStream* turned = capacity < 0x10000000
                                ? streams.Keep(qlCreateGrowMemStream(uint32_t(capacity), QLL_PROGRESS_NONE, nullptr,
                                                                     "buffer Strem"))
                                : nullptr;
        if (flat == nullptr || turned == nullptr)
            return kErrNoMemory;
        if ((status = CodeDecodeView(normal, flat)) != 0)
            return status;
        // The rotation works on the raw buffer at the parsed width and height, so a decode that
        // delivered fewer bytes has to stop here.
        if (qlGetMemStreamLength(flat) < uint64_t(view.width) * view.height * 3)
            return kErrBadKind;
        // The length is set first because the rotation writes through the raw pointer, which does
        // not grow the stream.
        qlSetMemStreamLength(turned, uint32_t(capacity));
        qlRotateRgb(static_cast<const uint8_t*>(qlGetMemStreamBuffer(flat)),
                    static_cast<uint8_t*>(qlGetMemStreamBuffer(turned)), view.width, view.height, r);
        // The thumbnail is described by its own size, turned.
        qlBaseFullViewProperties td = d;
        td.view.imageKind = 2, td.view.bitsPerSample = 8, td.view.bitsPerPixel = 24, td.view.isColour = 1;
        td.fileBitsPerPixel = 3.5f;
        td.view.width = quarter ? view.height : view.width;
        td.view.height = quarter ? view.width : view.height;
        td.storedWidth = td.view.width, td.storedHeight = td.view.height;
        status = CodeEncodeViewWithJfifOutput(turned, &td, thumbProgress, 0);
    }
    if (status != 0)
        return status;
    if ((status = CodeRotateJPEG(source, srcProgress, r, 0)) != 0)
        return status;
    if ((status = qlRotateProperties(&d, &count, list.data(), r, props[3])) != 0)
        return status;
    DcfRequest request{srcProgress, thumbProgress, view.imageKind, &d, &picture, &shooting, list.data(), outProgress,
                       1, 1, 2, 2, 2, source};
    return qlDcfWrite(request);
}

}  // namespace devlibb
