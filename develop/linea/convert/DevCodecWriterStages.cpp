// The codec writer stage and the JPEG writer chain: rows written into them become a JPEG or an
// Exif-TIFF file when the stage is disposed, which closes the codec's handle.
#include <cstring>

#include "DevCodecCalls.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "DevWriterStages.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

constexpr uint8_t kKindExifTiff = 3;
constexpr uint8_t kKindExifTiff16 = 9;
// Words 2 to 4 of an Exif-TIFF info object: width, height, bits a sample.
constexpr int kInfoWidthWord = 2;
constexpr int kInfoHeightWord = 3;
constexpr int kInfoBitsWord = 4;

// Unlike most stages the first field is the codec's handle, not the wrapped stream.
struct CodecWriterContext {
    uintptr_t handle;
    uint32_t rowLength;
    uintptr_t info;
    qllStream* wrapped;
};

struct ChainContext {
    qllStream* wrapped;  // the codec writer stage
    qllStream* header;   // the developed header stage it writes through
};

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
        *status = CodecTransfer(c->handle, static_cast<uint8_t*>(buffer), 1);
}

void WriterWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    CodecWriterContext* c = WriterOf(context, status, ignored);
    if (c == nullptr || length == nullptr || buffer == nullptr) {
        *status = kStageNoContext;
        return;
    }
    const uint32_t rows = *length / c->rowLength;
    if (rows != 0)
        *status = CodecTransfer(c->handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), rows);
}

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

void SetStatus(int32_t* status, int32_t value)
{
    if (status != nullptr)
        *status = value;
}

// An Exif-TIFF writer whose info object carries the source file's tags and the rows' size.
int32_t OpenExifTiffWriter(CodecWriterContext& c, qllStream* source, qllStream* wrapped,
                           const qlBaseFullViewProperties& description)
{
    const uint8_t kind = description.view.imageKind;
    if (int32_t status = CodecInfoFromFile(kind, source, &c.info); status != 0)
        return status;
    if (c.info == 0)
        return kErrBadValue;
    auto* words = reinterpret_cast<uint16_t*>(c.info);
    words[kInfoWidthWord] = description.storedWidth;
    words[kInfoHeightWord] = description.storedHeight;
    if (kind == kKindExifTiff16)
        words[kInfoBitsWord] = 16;
    return CodecWriterOpen(wrapped, 0, c.info, nullptr, &c.handle);
}

}  // namespace

qllStream* qlDevCreateCodecWriterStage(qllStream* source, qllStream* wrapped,
                                       const qlBaseFullViewProperties* description, int32_t* status)
{
    SetStatus(status, 0);
    if (wrapped == nullptr || description == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
    const uint64_t rowLength = uint64_t{description->storedWidth} * description->view.bitsPerPixel / 8;
    if (rowLength == 0 || description->storedHeight == 0) {
        SetStatus(status, kErrBadValue);
        return nullptr;
    }
    auto* c = static_cast<CodecWriterContext*>(qlAllocMem(sizeof(CodecWriterContext)));
    qllStream* stage = c != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        SetStatus(status, kNoMemory);
        return nullptr;
    }
    c->rowLength = static_cast<uint32_t>(rowLength);
    c->wrapped = wrapped;
    const uint8_t kind = description->view.imageKind;
    int32_t result = 0;
    if (kind == kKindExifTiff || kind == kKindExifTiff16) {
        result = source == nullptr ? kBadArgument : OpenExifTiffWriter(*c, source, wrapped, *description);
    } else {
        qlBaseFullViewProperties encoder = *description;
        result = CodecOpen(wrapped, kCodecEncoder, &encoder, &c->handle);
    }
    if (result == 0 && c->handle == 0)
        result = kErrBadValue;
    if (result != 0) {
        if (c->info != 0)
            CodecFreeInfo(c->info);
        qlFreeMem(c);
        qlFreeMem(stage);
        SetStatus(status, result);
        return nullptr;
    }
    stage->open = InertOpen;
    stage->close = InertClose;
    stage->read = WriterRead;
    stage->write = WriterWrite;
    stage->seek = InertSeek;
    stage->tell = InertTell;
    stage->progress = WriterProgress;
    return stage;
}

int32_t qlDevDisposeCodecWriterStage(qllStream* stage)
{
    if (stage == nullptr)
        return kBadArgument;
    auto* c = static_cast<CodecWriterContext*>(stage->context);
    int32_t status = 0;
    if (c != nullptr) {
        status = CodecClose(c->handle);
        if (c->info != 0)
            CodecFreeInfo(c->info);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return status;
}

qllStream* qlDevCreateJpegWriterChain(qllStream* source, qllStream* wrapped,
                                      const qlBaseFullViewProperties* description, int32_t* status)
{
    SetStatus(status, 0);
    if (description == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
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
        copy.view.bitsPerPixel = 24;
        copy.view.bitsPerSample = 8;
        c->wrapped = qlDevCreateCodecWriterStage(source, c->header, &copy, &result);
    }
    if (c->wrapped == nullptr) {
        if (c->header != nullptr)
            qlDevDisposeDevelopedHeaderStage(c->header);
        qlFreeMem(c);
        qlFreeMem(stage);
        SetStatus(status, result != 0 ? result : kNoMemory);
        return nullptr;
    }
    stage->open = ForwardOpen<ChainContext>;
    stage->close = ForwardClose<ChainContext>;
    stage->read = ForwardRead<ChainContext>;
    stage->write = ForwardWrite<ChainContext>;
    stage->seek = ForwardSeek<ChainContext>;
    stage->tell = ForwardTell<ChainContext>;
    stage->progress = ForwardProgress<ChainContext>;
    return stage;
}

int32_t qlDevDisposeJpegWriterChain(qllStream* stage)
{
    if (stage == nullptr)
        return kBadArgument;
    auto* c = static_cast<ChainContext*>(stage->context);
    int32_t first = 0, second = 0;
    if (c != nullptr) {
        first = qlDevDisposeCodecWriterStage(c->wrapped);
        second = qlDevDisposeDevelopedHeaderStage(c->header);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return second != 0 ? second : first;
}

}  // namespace devlib
