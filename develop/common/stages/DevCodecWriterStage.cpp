/*
 * Passes image rows to a codec through a table of calls. Creation opens the codec handle, by way
 * of an info object for the two Exif-TIFF kinds and directly for the rest, and frees the info
 * object, context and record if that fails. The stage's write and read hooks then become transfer
 * calls on the handle, and ending the stage closes it. The stage keeps a pointer to the table and
 * not a copy, so the table must outlive it.
 */
#include "DevCodecWriterStage.h"

#include <cstring>

#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

constexpr uint8_t kKindExifTiff = 3;
constexpr uint8_t kKindExifTiff16 = 9;

// Unlike most stages the first field is the codec's handle, not the wrapped stream.
struct CodecWriterContext {
    uintptr_t handle;
    uint32_t rowLength;
    uintptr_t info;
    qllStream* wrapped;
    const DevCodecWriterCalls* calls;
};

// status is taken by reference so that a null one can be pointed at the caller's local; after this
// call the hooks may write through it without a test of their own. A zero handle is refused like a
// null context.
CodecWriterContext* WriterOf(void* context, qllStatus*& status, qllStatus& ignored)
{
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    auto* c = static_cast<CodecWriterContext*>(context);
    if (c == nullptr || c->handle == 0) {
        *status = kStageNoContext;
        return nullptr;
    }
    return c;
}

void WriterRead(void* context, void* buffer, uint32_t*, qllStatus* status)
{
    qllStatus ignored;
    if (CodecWriterContext* c = WriterOf(context, status, ignored); c != nullptr)
        *status = c->calls->transfer(c->handle, static_cast<uint8_t*>(buffer), 1);
}

void WriterWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    CodecWriterContext* c = WriterOf(context, status, ignored);
    if (c == nullptr || length == nullptr || buffer == nullptr) {
        *status = kStageNoContext;
        return;
    }
    // Rounds down: with 300-byte rows, a length of 750 hands on 2 rows and leaves the last 150
    // bytes. The zero test guards the division.
    const uint32_t rows = c->rowLength != 0 ? *length / c->rowLength : 0;
    // The const is cast away because transfer serves reading and writing alike and takes a plain
    // pointer.
    if (rows != 0)
        *status = c->calls->transfer(c->handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), rows);
}

// Does not go through WriterOf, since progress needs no codec handle. A wrapped stream without a
// progress hook gives status 0.
void WriterProgress(void* context, uint16_t percent, qllStatus* status)
{
    qllStatus ignored;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    auto* c = static_cast<CodecWriterContext*>(context);
    if (c != nullptr && c->wrapped != nullptr && c->wrapped->progress != nullptr)
        c->wrapped->progress(c->wrapped->context, percent, status);
}

// Nothing to do here or in InertClose: the handle is opened when the stage is made and closed by
// qlDevEndCodecWriterStage.
void InertOpen(void*, uint16_t, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
}

void InertClose(void*, qllStatus* status)
{
    if (status != nullptr)
        *status = 0;
}

// Copies bytes, so the offset from the table need not be aligned for a 16-bit word.
void SetWord(uintptr_t info, uint32_t at, uint16_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(info) + at, &value, sizeof value);
}

// An Exif-TIFF writer whose info object carries the source file's tags and the rows' size.
int32_t OpenExifTiffWriter(CodecWriterContext& c, qllStream* source, qllStream* target,
                           const qlBaseFullViewProperties& description)
{
    const DevCodecWriterCalls& calls = *c.calls;
    const uint8_t kind = description.view.imageKind;
    // The info object goes straight into the context, so the creating function can free it
    // whichever later step fails.
    if (int32_t status = calls.createInfo(kind, source, &c.info); status != 0)
        return status;
    if (c.info == 0)
        return calls.badCodec;
    // The writer is opened from the info object, so the size words must be in place before that
    // call.
    SetWord(c.info, calls.infoWidthAt, description.storedWidth);
    SetWord(c.info, calls.infoHeightAt, description.storedHeight);
    // For the other kind the bits word stays as createInfo left it.
    if (kind == kKindExifTiff16)
        SetWord(c.info, calls.infoBitsAt, 16);
    return calls.openExifTiffWriter(target, c.info, &c.handle);
}

}  // namespace

qllStream* qlDevNewCodecWriterStage(const DevCodecWriterCalls& calls, qllStream* source, qllStream* target,
                                    const qlBaseFullViewProperties& description, int32_t* status)
{
    *status = 0;
    auto* c = static_cast<CodecWriterContext*>(qlAllocMem(sizeof(CodecWriterContext)));
    qllStream* stage = c != nullptr ? qlDevNewStageRecord(c, target) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        *status = calls.noMemory;
        return nullptr;
    }
    c->calls = &calls;
    c->wrapped = target;
    // Widened to 64 bits before multiplying. A width of 4000 at 24 bits a pixel gives 12000 bytes.
    c->rowLength = static_cast<uint32_t>(uint64_t{description.storedWidth} * description.view.bitsPerPixel / 8);
    const uint8_t kind = description.view.imageKind;
    int32_t result = 0;
    if (kind == kKindExifTiff || kind == kKindExifTiff16) {
        result = OpenExifTiffWriter(*c, source, target, description);
    } else {
        // openEncoder takes a pointer it may write through, so it gets a copy and the caller's
        // description stays as it was.
        qlBaseFullViewProperties encoder = description;
        result = calls.openEncoder(target, &encoder, &c->handle);
    }
    // Turns a success without a handle into an error; WriterOf would refuse such a stage on every
    // transfer.
    if (result == 0 && c->handle == 0)
        result = calls.badCodec;
    if (result != 0) {
        if (c->info != 0)
            calls.freeInfo(c->info);
        qlFreeMem(c);
        qlFreeMem(stage);
        *status = result;
        return nullptr;
    }
    ql::setStreamOps(stage, {InertOpen, InertClose, WriterRead, WriterWrite, InertSeek, InertTell}, WriterProgress);
    return stage;
}

int32_t qlDevEndCodecWriterStage(qllStream* stage)
{
    if (stage == nullptr)
        return 98;
    auto* c = static_cast<CodecWriterContext*>(stage->context);
    int32_t status = 0;
    if (c != nullptr) {
        // Closed before the info object is freed, because an Exif-TIFF writer was opened from that
        // object. A failing close does not stop the frees below.
        status = c->calls->close(c->handle);
        if (c->info != 0)
            c->calls->freeInfo(c->info);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return status;
}

}  // namespace devlib
