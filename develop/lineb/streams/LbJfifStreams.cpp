/*
 * Turns rows of pixels into a JPEG with a replaced JFIF head by chaining stream records. Rows
 * written to the outermost stream go to a codec writer stage, whose encoded bytes go to a JFIF
 * stream, which swaps the start of the first buffer and hands the rest to the caller's target.
 * Each layer keeps its state in a context block and has its own dispose function. Layers are built
 * from the target outwards and taken down the other way, since the codec stage holds the JFIF
 * stream as its output.
 */
#include "LbJfifStreams.h"

#include <cstring>

#include "DevCodecWriterStage.h"
#include "DevJfifHeader.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "LbOutsideCalls.h"
#include "qlCodecB.h"
#include "LbStatus.h"
#include "LbStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlibb {

namespace {

constexpr uint32_t kCodecHead = devlib::kCodecJfifStartLength;
// A JPEG segment's 16-bit length counts its own two bytes, so at most 65533 bytes of data fit.
constexpr uint32_t kLongestSegmentData = 65535 - 2;

struct JfifContext {
    qllStream* target;
    // Set when the first write is passed on as it is, or once its start has been replaced without
    // error; from then on bytes go through untouched.
    uint8_t headerDone;
    uint32_t word0;
    uint32_t insertedLength;  // inserted data length + 4, once written
    uint8_t units;
    uint16_t xDensity;
    uint16_t yDensity;
    // Points into the heap's block, so the heap must stay allocated as long as the stream is in
    // use.
    const uint8_t* data;
    uint16_t dataLength;
    qlParseHeapDescriptor* heap;  // property stream only
};

// Replaces the start only at position 0 of the target and only if DevIsCodecJfifStart accepts this
// one buffer; later buffers are not examined. *length is left alone, so the codec sees its own
// count although the target got more: a first write of 500 bytes with a 1000-byte block puts 500 +
// 4 + 1000 = 1504 bytes there.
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
    // A target that cannot tell counts as position 1, which is not the start, so the codec's own
    // head is kept.
    const uint32_t position = c->target->tell != nullptr ? c->target->tell(c->target->context, &told) : 1;
    if (told != 0 || position != 0 || !devlib::DevIsCodecJfifStart(bytes, *length)) {
        c->headerDone = 1;
        qlWriteExact(c->target, bytes, *length, kLibraryBase, status);
        return;
    }
    uint8_t head[kCodecHead];
    devlib::DevJfifStart(c->heap != nullptr ? 2 : 1, c->units, c->xDensity, c->yDensity, head);
    qlWriteExact(c->target, head, kCodecHead, kLibraryBase, status);
    if (*status == 0 && c->heap != nullptr) {
        uint8_t app0[4];
        devlib::DevApp0SegmentHead(c->dataLength, app0);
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

// A target without a seek callback leaves the position where it was and still reports success.
void Seek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    *status = 0;
    qllStream* t = static_cast<JfifContext*>(context)->target;
    if (t->seek != nullptr)
        t->seek(t->context, origin, offset, status);
}

// Gives the target's position, inserted block included. Without a callback the answer is 0, unlike
// in Write, which takes that case as not at the start.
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

// On failure the context stays with the caller, who must free it.
qllStream* NewJfifStream(JfifContext* c)
{
    qllStream* s = devlib::qlDevNewStageRecord(c, c->target);
    if (s == nullptr)
        return nullptr;
    ql::setStreamOps(s, {Open, Close, Read, Write, Seek, Tell}, Progress);
    return s;
}

// The codec write stream's calls of codecB, which keeps the rows' size at bytes 2 to 6 of an
// Exif-TIFF info object and its tag block at byte 2082.
int32_t OpenEncoder(qllStream* target, qlBaseFullViewProperties* description, uintptr_t* handle)
{
    return CodeOpen(target, QLL_OPEN_WRITE, description, handle);
}

int32_t CreateInfo(uint8_t kind, qllStream* source, uintptr_t* info)
{
    auto create = CodecFn<decltype(&QLCode_CreateExifTiffInfoObject)>(kQLCode_CreateExifTiffInfoObject);
    return create != nullptr ? create(kind, source, info) : kMissing;
}

int32_t OpenExifTiffWriter(qllStream* target, uintptr_t info, uintptr_t* writer)
{
    auto open = CodecFn<QLCodeB_ExifTiffWriterOpenFn>(kQLCode_ExifTiffWriterOpen);
    // The tag block lies inside the info object, so the object has to outlive the writer opened on
    // it.
    return open != nullptr
               ? open(target, 0, info, reinterpret_cast<uint8_t*>(info) + QLCODEB_INFO_TAGS, nullptr, writer)
               : kMissing;
}

void FreeInfo(uintptr_t info)
{
    if (auto free = CodecFn<decltype(&QLCode_FreeExifTiffInfoObject)>(kQLCode_FreeExifTiffInfoObject))
        free(info);
}

// Filled by position, so the order here has to follow the fields of DevCodecWriterCalls.
constexpr devlib::DevCodecWriterCalls kCodecWriteCalls = {
    OpenEncoder, CreateInfo, OpenExifTiffWriter, CodeTransferData, CodeClose, FreeInfo,
    QLCODEB_INFO_WIDTH, QLCODEB_INFO_HEIGHT, QLCODEB_INFO_BITS, kErrNoMemory, kErrBadKind};

// The pair behind a JFIF codec stream.
struct PairContext {
    qllStream* wrapped;  // the codec write stream
    qllStream* jfif;
};

}  // namespace

// Null means either a null target or no memory; there is no status to tell them apart.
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

// For plain header streams only: a property stream also owns a parse heap, which
// qlDisposeJfifPropStream frees.
int32_t qlDisposeJfifHeaderStream(qllStream* stream)
{
    return devlib::DisposeWithContext(stream);
}

// Parses the RAW file's property block up front, so rawFile is opened and closed before the stream
// exists. A null target gives null with *err 0, so callers must test the pointer.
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
        // The close status is dropped so that it cannot hide the parser's.
        qllStatus closed = 0;
        qlStreamClose(rawFile, &closed);
    }
    // A block longer than one segment holds is refused rather than cut to 16 bits.
    const uint64_t length = uint64_t(heap->length) + heap->extra;
    // Summed in 64 bits: 65000 + 600 stays 65600 and is refused, where 16 bits would give 64. The
    // parsed block is freed here because the exit below frees only the two records.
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
    return devlib::qlDevNewCodecWriterStage(kCodecWriteCalls, source, target, *description, err);
}

int32_t qlDisposeCodecWriteStream(qllStream* stream)
{
    return devlib::qlDevEndCodecWriterStage(stream);
}

qllStream* qlCreateJfifCodecStream(qllStream* rawFile, qllStream* target, const qlBaseFullViewProperties* description,
                                   int32_t* err)
{
    *err = 0;
    qlBaseFullViewProperties copy = *description;
    qllStream* jfif = qlCreateJfifPropStream(rawFile, target, &copy, err);
    if (jfif == nullptr) {
        // A null target leaves *err at 0, so it is given a code here.
        if (*err == 0)
            *err = kErrNullArgument;
        return nullptr;
    }
    // Changed only after the property stream is made, so the parser gets the description's own bit
    // depths while the codec is told 24-bit pixels of 8-bit samples.
    copy.view.bitsPerPixel = 24;
    copy.view.bitsPerSample = 8;
    qllStream* codec = qlCreateCodecWriteStream(rawFile, jfif, &copy, err);
    auto* pair = codec != nullptr ? static_cast<PairContext*>(qlAllocMem(sizeof(PairContext))) : nullptr;
    qllStream* s = pair != nullptr ? devlib::qlDevNewStageRecord(pair, target) : nullptr;
    if (s == nullptr) {
        // A code set by the codec stage is kept; this one covers the two allocations after it.
        if (codec != nullptr && *err == 0)
            *err = kErrNoMemory;
        qlDisposeCodecWriteStream(codec);
        qlDisposeJfifPropStream(jfif);
        qlFreeMem(pair);
        return nullptr;
    }
    pair->wrapped = codec;
    pair->jfif = jfif;
    devlib::ForwardAll<PairContext>(s);
    return s;
}

int32_t qlDisposeJfifCodecStream(qllStream* stream)
{
    if (stream == nullptr)
        return kBadArgument;
    auto* pair = static_cast<PairContext*>(stream->context);
    int32_t status = qlDisposeCodecWriteStream(pair->wrapped);
    // The JFIF stream is disposed of even when the codec stage failed, and its error replaces the
    // earlier one.
    if (int32_t jfif = qlDisposeJfifPropStream(pair->jfif); jfif != 0)
        status = jfif;
    qlFreeMem(pair);
    qlFreeMem(stream);
    return status;
}

}  // namespace devlibb
