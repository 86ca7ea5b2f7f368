#include "LbJfifStreams.h"

#include <cstring>

#include "DevStage.h"
#include "DevStageHooks.h"
#include "LbOutsideCalls.h"
#include "qlCodecB.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "memory/qlHandleMemory.h"

namespace devlibb {

namespace {

constexpr uint32_t kCodecHead = 20;  // start of image and the 18-byte JFIF APP0 segment
constexpr uint32_t kLongestSegmentData = 65535 - 2;

struct JfifContext {
    qllStream* target;
    uint8_t headerDone;
    uint32_t word0;
    uint32_t insertedLength;  // inserted data length + 4, once written
    uint8_t units;
    uint16_t xDensity;
    uint16_t yDensity;
    const uint8_t* data;
    uint16_t dataLength;
    qlParseHeapDescriptor* heap;  // property stream only
};

bool IsCodecJfifHead(const uint8_t* b, uint32_t n)
{
    return n > 21 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 && b[4] == 0 && b[5] == 16 &&
           std::memcmp(b + 6, "JFIF", 5) == 0;
}

void HeaderOf(const JfifContext& c, uint8_t out[kCodecHead])
{
    const uint8_t head[kCodecHead] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1,
                                      uint8_t(c.heap != nullptr ? 2 : 1), c.units, uint8_t(c.xDensity >> 8),
                                      uint8_t(c.xDensity), uint8_t(c.yDensity >> 8), uint8_t(c.yDensity), 0, 0};
    std::memcpy(out, head, kCodecHead);
}

void Write(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    *status = 0;
    auto* c = static_cast<JfifContext*>(context);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (c->headerDone) {
        qlWriteExact(c->target, bytes, *length, kLibraryBase, status);
        return;
    }
    qllStatus told = 0;
    const uint32_t position = c->target->tell != nullptr ? c->target->tell(c->target->context, &told) : 1;
    if (told != 0 || position != 0 || !IsCodecJfifHead(bytes, *length)) {
        c->headerDone = 1;
        qlWriteExact(c->target, bytes, *length, kLibraryBase, status);
        return;
    }
    uint8_t head[kCodecHead];
    HeaderOf(*c, head);
    qlWriteExact(c->target, head, kCodecHead, kLibraryBase, status);
    if (*status == 0 && c->heap != nullptr) {
        const uint16_t segment = uint16_t(c->dataLength + 2);
        const uint8_t app0[4] = {0xFF, 0xE0, uint8_t(segment >> 8), uint8_t(segment)};
        qlWriteExact(c->target, app0, 4, kLibraryBase, status);
        if (*status == 0)
            qlWriteExact(c->target, c->data, c->dataLength, kLibraryBase, status);
        c->insertedLength = uint32_t(c->dataLength) + 4;
    }
    if (*status == 0)
        qlWriteExact(c->target, bytes + kCodecHead, *length - kCodecHead, kLibraryBase, status);
    if (*status == 0)
        c->headerDone = 1;
}

void Open(void* context, uint16_t mode, qllStatus* status)
{
    qlStreamOpen(static_cast<JfifContext*>(context)->target, mode, status);
}

void Close(void* context, qllStatus* status)
{
    qlStreamClose(static_cast<JfifContext*>(context)->target, status);
}

void Read(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    qlReadExact(static_cast<JfifContext*>(context)->target, buffer, *length, kLibraryBase, status);
}

void Seek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    *status = 0;
    qllStream* t = static_cast<JfifContext*>(context)->target;
    if (t->seek != nullptr)
        t->seek(t->context, origin, offset, status);
}

uint32_t Tell(void* context, qllStatus* status)
{
    *status = 0;
    qllStream* t = static_cast<JfifContext*>(context)->target;
    return t->tell != nullptr ? t->tell(t->context, status) : 0;
}

void Progress(void* context, uint16_t code, qllStatus* status)
{
    qlStreamProgress(static_cast<JfifContext*>(context)->target, code, status);
}

qllStream* NewJfifStream(JfifContext* c)
{
    qllStream* s = devlib::qlDevNewStageRecord(c, c->target);
    if (s == nullptr)
        return nullptr;
    s->open = Open;
    s->close = Close;
    s->read = Read;
    s->write = Write;
    s->seek = Seek;
    s->tell = Tell;
    s->progress = Progress;
    return s;
}

// Codec write stream.
struct CodecWriteContext {
    uintptr_t handle;
    uint32_t zero;
    uint32_t rowLength;
    uintptr_t info;
    qllStream* target;
};

void CodecNoOpen(void*, uint16_t, qllStatus* status)
{
    *status = 0;
}

void CodecNoClose(void*, qllStatus* status)
{
    *status = 0;
}

void CodecWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    auto* c = static_cast<CodecWriteContext*>(context);
    const uint32_t rows = c->rowLength != 0 ? *length / c->rowLength : 0;
    *status = rows == 0 ? 0 : CodeTransferData(c->handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), rows);
}

void CodecRead(void* context, void* buffer, uint32_t*, qllStatus* status)
{
    auto* c = static_cast<CodecWriteContext*>(context);
    *status = CodeTransferData(c->handle, static_cast<uint8_t*>(buffer), 1);
}

void CodecSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    *status = 0;
}

uint32_t CodecTell(void*, qllStatus* status)
{
    *status = 0;
    return 0;
}

void CodecProgress(void* context, uint16_t code, qllStatus* status)
{
    *status = 0;
    qllStream* t = static_cast<CodecWriteContext*>(context)->target;
    if (t != nullptr && t->progress != nullptr)
        t->progress(t->context, code, status);
}

// The pair behind a JFIF codec stream.
struct PairContext {
    qllStream* wrapped;  // the codec write stream
    qllStream* jfif;
};

}  // namespace

float JfifQualityFactor(uint16_t code)
{
    switch (code) {
    case 3: return 3.9f;
    case 5: return 5.9f;
    case 2: return 1.9f;
    default: return 0.9f;
    }
}

qllStream* qlCreateJfifHeaderStream(qllStream* target, uint16_t xDensity, uint16_t yDensity)
{
    if (target == nullptr)
        return nullptr;
    auto* c = static_cast<JfifContext*>(qlAllocMem(sizeof(JfifContext)));
    if (c == nullptr)
        return nullptr;
    *c = {target, 0, 0, 0, 1, xDensity, yDensity, nullptr, 0, nullptr};
    qllStream* s = NewJfifStream(c);
    if (s == nullptr)
        qlFreeMem(c);
    return s;
}

int32_t qlDisposeJfifHeaderStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    qlFreeMem(stream->context);
    qlFreeMem(stream);
    return kOk;
}

qllStream* qlCreateJfifPropStream(qllStream* rawFile, qllStream* target, const qlBaseFullViewProperties* description,
                                  int32_t* err)
{
    *err = 0;
    if (target == nullptr)
        return nullptr;
    auto* c = static_cast<JfifContext*>(qlAllocMem(sizeof(JfifContext)));
    auto* heap = static_cast<qlParseHeapDescriptor*>(qlAllocMem(sizeof(qlParseHeapDescriptor)));
    if (c == nullptr || heap == nullptr || rawFile == nullptr || description == nullptr) {
        qlFreeMem(c);
        qlFreeMem(heap);
        *err = c == nullptr || heap == nullptr ? kLibraryBase : kErrNullArgument;
        return nullptr;
    }
    qllStatus status = 0;
    qlStreamOpen(rawFile, QLL_OPEN_READ, &status);
    if (status == 0) {
        status = ParseGetHeapObjectDeveloped(rawFile, description, heap);
        qllStatus closed = 0;
        qlStreamClose(rawFile, &closed);
    }
    // A block longer than one segment holds is refused rather than cut to 16 bits.
    const uint64_t length = uint64_t(heap->length) + heap->extra;
    if (status == 0 && length > kLongestSegmentData) {
        ParseFreeHeapObject(*heap);
        status = kErrBadKind;
    }
    if (status != 0) {
        qlFreeMem(c);
        qlFreeMem(heap);
        *err = status;
        return nullptr;
    }
    *c = {target, 0, 0, 0, 1, description->storedXResolution, description->storedYResolution, heap->block,
          uint16_t(length), heap};
    qllStream* s = NewJfifStream(c);
    if (s == nullptr) {
        ParseFreeHeapObject(*heap);
        qlFreeMem(heap);
        qlFreeMem(c);
        *err = kLibraryBase;
    }
    return s;
}

int32_t qlDisposeJfifPropStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    auto* c = static_cast<JfifContext*>(stream->context);
    if (c->heap != nullptr) {
        ParseFreeHeapObject(*c->heap);
        qlFreeMem(c->heap);
    }
    qlFreeMem(c);
    qlFreeMem(stream);
    return kOk;
}

qllStream* qlCreateCodecWriteStream(qllStream* source, qllStream* target, const qlBaseFullViewProperties* description,
                                    int32_t* err)
{
    *err = 0;
    if (target == nullptr || description == nullptr)
        return nullptr;
    auto* c = static_cast<CodecWriteContext*>(qlAllocMem(sizeof(CodecWriteContext)));
    qllStream* s = c != nullptr ? devlib::qlDevNewStageRecord(c, target) : nullptr;
    if (s == nullptr) {
        qlFreeMem(c);
        *err = kErrNoMemory;
        return nullptr;
    }
    c->target = target;
    c->rowLength = uint32_t(description->view.bitsPerPixel) * description->storedWidth / 8;
    const uint8_t kind = description->view.imageKind;
    int32_t status = 0;
    if (kind == 3 || kind == 9) {
        auto create = CodecFn<decltype(&QLCode_CreateExifTiffInfoObject)>(kQLCode_CreateExifTiffInfoObject);
        status = create != nullptr ? create(kind, source, &c->info) : kMissing;
        if (status == 0) {
            auto* info = reinterpret_cast<uint8_t*>(c->info);
            const uint16_t bits = 16;
            std::memcpy(info + QLCODEB_INFO_WIDTH, &description->storedWidth, 2);
            std::memcpy(info + QLCODEB_INFO_HEIGHT, &description->storedHeight, 2);
            if (kind == 9)
                std::memcpy(info + QLCODEB_INFO_BITS, &bits, 2);
            auto open = CodecFn<QLCodeB_ExifTiffWriterOpenFn>(kQLCode_ExifTiffWriterOpen);
            status = open != nullptr ? open(target, 0, c->info, info + QLCODEB_INFO_TAGS, nullptr, &c->handle)
                                     : kMissing;
        }
    } else {
        qlBaseFullViewProperties copy = *description;
        status = CodeOpen(target, QLL_OPEN_WRITE, &copy, &c->handle);
    }
    if (status != 0) {
        if (c->info != 0)
            if (auto free = CodecFn<decltype(&QLCode_FreeExifTiffInfoObject)>(kQLCode_FreeExifTiffInfoObject))
                free(c->info);
        qlFreeMem(c);
        qlFreeMem(s);
        *err = status;
        return nullptr;
    }
    s->open = CodecNoOpen;
    s->close = CodecNoClose;
    s->write = CodecWrite;
    s->read = CodecRead;
    s->seek = CodecSeek;
    s->tell = CodecTell;
    s->progress = CodecProgress;
    return s;
}

int32_t qlDisposeCodecWriteStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    auto* c = static_cast<CodecWriteContext*>(stream->context);
    const int32_t status = c->handle != 0 ? CodeClose(c->handle) : 0;
    if (c->info != 0)
        if (auto free = CodecFn<decltype(&QLCode_FreeExifTiffInfoObject)>(kQLCode_FreeExifTiffInfoObject))
            free(c->info);
    qlFreeMem(c);
    qlFreeMem(stream);
    return status;
}

qllStream* qlCreateJfifCodecStream(qllStream* rawFile, qllStream* target, const qlBaseFullViewProperties* description,
                                   int32_t* err)
{
    *err = 0;
    qlBaseFullViewProperties copy = *description;
    qllStream* jfif = qlCreateJfifPropStream(rawFile, target, &copy, err);
    if (jfif == nullptr) {
        if (*err == 0)
            *err = kErrNullArgument;
        return nullptr;
    }
    copy.view.bitsPerPixel = 24;
    copy.view.bitsPerSample = 8;
    qllStream* codec = qlCreateCodecWriteStream(rawFile, jfif, &copy, err);
    auto* pair = codec != nullptr ? static_cast<PairContext*>(qlAllocMem(sizeof(PairContext))) : nullptr;
    qllStream* s = pair != nullptr ? devlib::qlDevNewStageRecord(pair, target) : nullptr;
    if (s == nullptr) {
        if (codec != nullptr && *err == 0)
            *err = kErrNoMemory;
        qlDisposeCodecWriteStream(codec);
        qlDisposeJfifPropStream(jfif);
        qlFreeMem(pair);
        return nullptr;
    }
    pair->wrapped = codec;
    pair->jfif = jfif;
    s->open = devlib::ForwardOpen<PairContext>;
    s->close = devlib::ForwardClose<PairContext>;
    s->read = devlib::ForwardRead<PairContext>;
    s->write = devlib::ForwardWrite<PairContext>;
    s->seek = devlib::ForwardSeek<PairContext>;
    s->tell = devlib::ForwardTell<PairContext>;
    s->progress = devlib::ForwardProgress<PairContext>;
    return s;
}

int32_t qlDisposeJfifCodecStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    auto* pair = static_cast<PairContext*>(stream->context);
    int32_t status = qlDisposeCodecWriteStream(pair->wrapped);
    if (int32_t jfif = qlDisposeJfifPropStream(pair->jfif); jfif != 0)
        status = jfif;
    qlFreeMem(pair);
    qlFreeMem(stream);
    return status;
}

}  // namespace devlibb
