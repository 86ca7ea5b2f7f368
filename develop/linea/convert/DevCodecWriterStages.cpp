// The codec writer stage and the JPEG writer chain: rows written into them become a JPEG or an
// Exif-TIFF file when the stage is disposed, which closes the codec's handle.
#include "DevCodecCalls.h"
#include "DevCodecWriterStage.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "DevWriterStages.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

constexpr uint8_t kKindExifTiff = 3;
constexpr uint8_t kKindExifTiff16 = 9;

// This and the next functions give the codec calls the shapes that the call table below expects.
// Here the mode is fixed to encoding.
int32_t OpenEncoder(qllStream* target, qlBaseFullViewProperties* description, uintptr_t* handle)
{
    return CodecOpen(target, kCodecEncoder, description, handle);
}

int32_t CreateInfo(uint8_t kind, qllStream* source, uintptr_t* info)
{
    return CodecInfoFromFile(kind, source, info);
}

// The writer's extra word is 0 and its rows pointer null, since the table's signature has no place
// for either.
int32_t OpenExifTiffWriter(qllStream* target, uintptr_t info, uintptr_t* writer)
{
    return CodecWriterOpen(target, 0, info, nullptr, writer);
}

// The table's entry returns nothing, so the status of the release is dropped.
void FreeInfo(uintptr_t info)
{
    CodecFreeInfo(info);
}

// This codec keeps the rows' size in words 2 to 4 of an Exif-TIFF info object.
constexpr DevCodecWriterCalls kCodecWriterCalls = {
    OpenEncoder, CreateInfo, OpenExifTiffWriter, CodecTransfer, CodecClose, FreeInfo, 4, 6, 8, kNoMemory,
    kErrBadValue};

struct ChainContext {
    qllStream* wrapped;  // the codec writer stage
    qllStream* header;   // the developed header stage it writes through
};

}  // namespace

qllStream* qlDevCreateCodecWriterStage(qllStream* source, qllStream* wrapped,
                                       const qlBaseFullViewProperties* description, int32_t* status)
{
    SetStatus(status, 0);
    if (wrapped == nullptr || description == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
    // Bytes in one row, multiplied in 64 bits so that a large width cannot wrap. 6000 pixels of 24
    // bits give 18000 bytes; a single 4-bit pixel rounds down to 0 and is refused like an empty
    // image.
    const uint64_t rowLength = uint64_t{description->storedWidth} * description->view.bitsPerPixel / 8;
    if (rowLength == 0 || description->storedHeight == 0) {
        SetStatus(status, kErrBadValue);
        return nullptr;
    }
    const uint8_t kind = description->view.imageKind;
    // An Exif-TIFF info object is created from the source file, so these two kinds cannot do
    // without it. Other kinds may pass a null source.
    if ((kind == kKindExifTiff || kind == kKindExifTiff16) && source == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
    int32_t result = 0;
    qllStream* stage = qlDevNewCodecWriterStage(kCodecWriterCalls, source, wrapped, *description, &result);
    SetStatus(status, result);
    return stage;
}

int32_t qlDevDisposeCodecWriterStage(qllStream* stage)
{
    return qlDevEndCodecWriterStage(stage);
}

// Rows go into the codec writer, whose JPEG goes through the developed header stage into wrapped.
// The chain owns both inner stages, while wrapped stays the caller's.
qllStream* qlDevCreateJpegWriterChain(qllStream* source, qllStream* wrapped,
                                      const qlBaseFullViewProperties* description, int32_t* status)
{
    SetStatus(status, 0);
    if (description == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
    // The depths are changed below, and the caller's description must not see that.
    qlBaseFullViewProperties copy = *description;
    auto* c = static_cast<ChainContext*>(qlAllocMem(sizeof(ChainContext)));
    qllStream* stage = c != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        SetStatus(status, kNoMemory);
        return nullptr;
    }
    int32_t result = 0;
    c->header = qlDevCreateDevelopedHeaderStage(source, wrapped, &copy, &result);
    if (c->header != nullptr) {
        // Set only after the header stage was created, which therefore gets the caller's depths.
        // The codec stage is told 24-bit rows, so each row written must hold three bytes per
        // pixel.
        copy.view.bitsPerPixel = 24;
        copy.view.bitsPerSample = 8;
        c->wrapped = qlDevCreateCodecWriterStage(source, c->header, &copy, &result);
    }
    if (c->wrapped == nullptr) {
        // The header stage may exist although the codec stage failed, so it is released here;
        // otherwise it would leak.
        if (c->header != nullptr)
            qlDevDisposeDevelopedHeaderStage(c->header);
        qlFreeMem(c);
        qlFreeMem(stage);
        // A null stage must not come with status 0, so a failure that left no status is reported
        // as lack of memory.
        SetStatus(status, result != 0 ? result : kNoMemory);
        return nullptr;
    }
    ForwardAll<ChainContext>(stage);
    return stage;
}

int32_t qlDevDisposeJpegWriterChain(qllStream* stage)
{
    if (stage == nullptr)
        return kBadArgument;
    auto* c = static_cast<ChainContext*>(stage->context);
    int32_t first = 0, second = 0;
    if (c != nullptr) {
        // The writer goes first: closing the codec can still send data through the header stage,
        // which must be alive until then.
        first = qlDevDisposeCodecWriterStage(c->wrapped);
        second = qlDevDisposeDevelopedHeaderStage(c->header);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    // Both stages are disposed whatever the first one returns. If both fail, the header stage's
    // status is the one reported.
    return second != 0 ? second : first;
}

}  // namespace devlib
