// The DCF thumbnail record: id 5, its length, then a JPEG of 160 x 120 (120 x 160 for a portrait
// image) that goes into the Exif IFD1. A JPEG source is copied; rows are encoded by the codec.
#include <cstring>

#include "DevCodecCalls.h"
#include "DevDcf.h"
#include "DevRecordAccess.h"
#include "DevStage.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// Builds the thumbnail record in one heap block of fixed size and hands that block to the caller.
// A stream record on the stack, whose callbacks append to the block, stands in as the output, so
// the JPEG copy and the encoder both write through SinkWrite. That callback drops the 20-byte
// start of the first write and puts a bare SOI in its place. The record header is filled in last,
// because the length is known only once the body is complete; on failure the block is freed and
// the caller's pointer stays null.
constexpr uint32_t kDroppedStart = 20;
constexpr uint8_t kPortraitBit = 0x80;
constexpr uint16_t kLongSide = 160;
constexpr uint16_t kShortSide = 120;
constexpr float kThumbnailFactor = 4.0f;
constexpr int32_t kErrThumbnailTooLarge = kPrefix | 0x60;

// Writes into the record block after its 6-byte header and never past the block's end.
struct RecordSink {
    uint8_t* block;
    uint32_t written;  // bytes after the header
    bool started;
};

// Appends after what the block already holds. A first write of 500 bytes loses 20, gains 2 and
// leaves written at 482; later writes go in whole. The size check comes before anything is stored,
// so a refused write changes neither the block nor the counters.
void SinkWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    auto* s = static_cast<RecordSink*>(context);
    *status = 0;
    const auto* data = static_cast<const uint8_t*>(buffer);
    uint32_t taken = *length;
    if (!s->started) {
        // The start has to arrive in one piece: with fewer than 20 bytes the unsigned subtraction
        // below would wrap.
        if (taken < kDroppedStart) {
            *status = kErrBadValue;
            return;
        }
        data += kDroppedStart;
        taken -= kDroppedStart;
    }
    const uint32_t room = kThumbnailBlock - QL_PROPERTY_HEADER_SIZE - s->written;
    const uint32_t needed = taken + (s->started ? 0 : 2);
    if (needed > room) {
        *status = kErrThumbnailTooLarge;
        return;
    }
    uint8_t* at = s->block + QL_PROPERTY_HEADER_SIZE + s->written;
    if (!s->started) {
        at[0] = 0xFF;
        at[1] = 0xD8;
        at += 2;
        s->written += 2;
        s->started = true;
    }
    std::memcpy(at, data, taken);
    s->written += taken;
}

void SinkRead(void*, void*, uint32_t* length, qllStatus* status)
{
    *length = 0;
    *status = 0;
}

void SinkOpen(void*, uint16_t, qllStatus* status)
{
    *status = 0;
}

void SinkClose(void*, qllStatus* status)
{
    *status = 0;
}

void SinkSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    *status = 0;
}

uint32_t SinkTell(void*, qllStatus* status)
{
    *status = 0;
    return 0;
}

void SinkProgress(void*, uint16_t, qllStatus* status)
{
    *status = 0;
}

// Expects the portrait bit masked off: 0x82 matches nothing here, 0x02 does.
bool IsJpegKind(uint8_t kind)
{
    return kind == 2 || kind == 5 || kind == 6;
}

// Reads and encodes one row at a time, 480 bytes for a landscape thumbnail and 360 for a portrait
// one. Once the encoder is open, a failure runs on to the shared cleanup instead of returning
// early, so the row buffer is freed and the encoder closed on each path.
int32_t EncodeRows(qllStream* thumbnail, qllStream* sink, qlBaseFullViewProperties& description)
{
    uintptr_t encoder = 0;
    int32_t status = CodecOpen(sink, kCodecEncoder, &description, &encoder);
    if (status != 0)
        return status;
    const uint32_t rowLength = uint32_t{description.view.width} * 3;
    auto* row = static_cast<uint8_t*>(qlAllocMem(rowLength));
    if (row == nullptr)
        status = kNoMemory;
    if (status == 0)
        status = StreamOpen(thumbnail, QLL_OPEN_READ);
    for (uint32_t y = 0; status == 0 && y < description.view.height; ++y) {
        if ((status = StreamReadFull(thumbnail, row, rowLength)) == 0)
            status = CodecTransfer(encoder, row, 1);
    }
    qlFreeMem(row);
    // The encoder writes its file when it is closed; after a failure nothing of it is kept.
    const int32_t closed = CodecClose(encoder);
    const int32_t closedThumbnail = StreamClose(thumbnail);
    if (status != 0)
        return status;
    return closed != 0 ? closed : closedThumbnail;
}

}  // namespace

int32_t qlDevMakeDcfThumbnail(qllStream* thumbnail, uint8_t kind, qlRuntimeTypeProperty** record,
                              uint16_t landscape)
{
    if (thumbnail == nullptr || record == nullptr)
        return kBadArgument;
    *record = nullptr;
    // Opened and closed at once as a trial, so that a thumbnail that cannot be opened is reported
    // before the block is allocated; EncodeRows opens it again for itself.
    int32_t status = StreamOpen(thumbnail, QLL_OPEN_READ);
    if (status != 0)
        return status;
    StreamClose(thumbnail);
    // Kind 0x82 with landscape 0 gives 120 x 160; the same kind with landscape 1 gives 160 x 120.
    const bool portrait = (kind & kPortraitBit) != 0 && landscape == 0;
    qlBaseFullViewProperties d{};
    d.view.imageKind = 2;
    d.view.bitsPerSample = 8;
    d.view.bitsPerPixel = 24;
    d.view.isColour = 1;
    d.view.width = d.storedWidth = portrait ? kShortSide : kLongSide;
    d.view.height = d.storedHeight = portrait ? kLongSide : kShortSide;
    d.view.aspectRatio = 1.0f;
    d.fileBitsPerPixel = kThumbnailFactor;
    d.storageFormat = 1;
    d.storedAspectRatio = 1.0f;
    d.storedXResolution = d.storedYResolution = 180;

    auto* block = static_cast<uint8_t*>(qlAllocMem(kThumbnailBlock));
    if (block == nullptr)
        return kNoMemory;
    RecordSink sink{block, 0, false};
    qllStream stream{};
    stream.context = &sink;
    stream.reserved2 = 2;
    stream.progressMode = QLL_PROGRESS_NONE;
    ql::setStreamOps(&stream, {SinkOpen, SinkClose, SinkRead, SinkWrite, SinkSeek, SinkTell}, SinkProgress);
    status = IsJpegKind(kind & 0x7F) ? qlDevCopyJpegBody(thumbnail, &stream) : EncodeRows(thumbnail, &stream, d);
    if (status != 0) {
        qlFreeMem(block);
        return status;
    }
    auto* made = reinterpret_cast<qlRuntimeTypeProperty*>(block);
    SetRecordHeader(made, kPropThumbnail, sink.written);
    *record = made;
    return 0;
}

}  // namespace devlib
