// The JPEG header stages: the codec starts its file with SOI and an 18-byte JFIF APP0; the first
// write through a header stage swaps that APP0 for one with the caller's density and, in the
// developed header stage, appends an APP0 segment with the camera file's property heap.

#include "DevJfifHeader.h"
#include "DevParseCalls.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "DevWriterStages.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

// Rewrites the beginning of a JPEG on its way to a wrapped stream and passes the rest through.
// Both kinds of stage share one context and one write callback; a heap in the context makes that
// callback add the second APP0 segment. Creation fills the context and the first write uses it
// once. The developed stage reads the source when it is created, not when it writes, and its
// disposal also releases the heap.
constexpr uint32_t kCodecStartLength = kCodecJfifStartLength;
constexpr uint8_t kDotsPerInch = 1;

// Creation never sets firstWriteDone to 0, nor heap to null for the plain stage; both rely on
// qlAllocMem handing out zeroed memory.
struct HeaderContext {
    qllStream* wrapped;
    uint8_t firstWriteDone;
    uint8_t units;
    uint16_t xDensity;
    uint16_t yDensity;
    const uint8_t* extra;
    uint16_t extraLength;
    qlPropHeapObject* heap;  // developed header stage only: owns the extra bytes
    uint8_t minorVersion;
};

// Sends the 20-byte start, then for a developed stage a 4-byte segment head and the heap bytes. An
// empty heap still gets its head, with no payload.
int32_t WriteHeaders(const HeaderContext& c)
{
    uint8_t app0[kCodecStartLength];
    DevJfifStart(c.minorVersion, c.units, c.xDensity, c.yDensity, app0);
    if (int32_t status = StreamWriteFull(c.wrapped, app0, sizeof app0); status != 0)
        return status;
    if (c.heap == nullptr)
        return 0;
    uint8_t marker[4];
    DevApp0SegmentHead(c.extraLength, marker);
    if (int32_t status = StreamWriteFull(c.wrapped, marker, sizeof marker); status != 0)
        return status;
    return c.extraLength == 0 ? 0 : StreamWriteFull(c.wrapped, c.extra, c.extraLength);
}

// Reports the count the caller offered, not what reached the wrapped stream: 500 bytes offered
// with 1000 heap bytes send 20 + 4 + 1000 + 480 = 1504, yet *length stays 500.
void HeaderWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<HeaderContext>(context, status, ignored);
    if (w == nullptr || length == nullptr || (buffer == nullptr && *length != 0)) {
        *status = kStageNoContext;
        return;
    }
    auto* c = static_cast<HeaderContext*>(context);
    const auto* data = static_cast<const uint8_t*>(buffer);
    const uint32_t offered = *length;
    if (!c->firstWriteDone) {
        int32_t told = 0;
        const uint32_t at = StreamTell(w, told);
        // The swap happens only at position 0 of the wrapped stream and only over the codec's own
        // start. If the position cannot be told or the bytes differ, the first write passes
        // unchanged and later ones are not examined.
        if (told == 0 && at == 0 && DevIsCodecJfifStart(data, offered)) {
            if ((*status = WriteHeaders(*c)) != 0)
                return;
            data += kCodecStartLength;
            const uint32_t rest = offered - kCodecStartLength;
            if (rest != 0 && (*status = StreamWriteFull(w, data, rest)) != 0)
                return;
            c->firstWriteDone = 1;
            *length = offered;
            return;
        }
        c->firstWriteDone = 1;
    }
    *status = offered == 0 ? 0 : StreamWriteFull(w, data, offered);
    if (*status == 0)
        *length = offered;
}

// On a null return c still belongs to the caller, who must free it. The version and the densities
// are also left for the caller to set.
qllStream* NewHeaderStage(HeaderContext* c, qllStream* wrapped)
{
    qllStream* stage = qlDevNewStageRecord(c, wrapped);
    if (stage == nullptr)
        return nullptr;
    c->wrapped = wrapped;
    c->units = kDotsPerInch;
    ForwardAll<HeaderContext>(stage);
    stage->read = ForwardReadAll<HeaderContext, StreamReadFull>;
    stage->write = HeaderWrite;
    return stage;
}

}  // namespace

qllStream* qlDevCreateJfifHeaderStage(qllStream* wrapped, uint16_t xDensity, uint16_t yDensity, int32_t* status)
{
    SetStatus(status, 0);
    auto* c = static_cast<HeaderContext*>(qlAllocMem(sizeof(HeaderContext)));
    qllStream* stage = c != nullptr ? NewHeaderStage(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        SetStatus(status, kNoMemory);
        return nullptr;
    }
    c->minorVersion = 1;
    c->xDensity = xDensity;
    c->yDensity = yDensity;
    return stage;
}

int32_t qlDevDisposeJfifHeaderStage(qllStream* stage)
{
    return DisposeWithContext(stage);
}

qllStream* qlDevCreateDevelopedHeaderStage(qllStream* source, qllStream* wrapped,
                                           const qlBaseFullViewProperties* description, int32_t* status)
{
    SetStatus(status, 0);
    if (source == nullptr || description == nullptr) {
        SetStatus(status, kBadArgument);
        return nullptr;
    }
    auto* c = static_cast<HeaderContext*>(qlAllocMem(sizeof(HeaderContext)));
    auto* heap = static_cast<qlPropHeapObject*>(qlAllocMem(sizeof(qlPropHeapObject)));
    qllStream* stage = c != nullptr && heap != nullptr ? NewHeaderStage(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(heap);
        qlFreeMem(c);
        SetStatus(status, kNoMemory);
        return nullptr;
    }
    c->minorVersion = 2;
    // From here the context owns the heap, so later failures go through the stage's dispose
    // function instead of freeing the parts singly.
    c->heap = heap;
    c->xDensity = description->storedXResolution;
    c->yDensity = description->storedYResolution;

    int32_t result = StreamOpen(source, QLL_OPEN_READ);
    if (result == 0) {
        qlBaseFullViewProperties developed = *description;
        // A source without a heap leaves the segment empty; its close status is the one kept.
        if (ParseHeapDeveloped(source, &developed, heap) != 0)
            *heap = qlPropHeapObject{};
        result = StreamClose(source);
    }
    // Added in 64 bits so that the sum cannot wrap before it is compared with the limit; a JPEG
    // segment states its length in only 16 bits.
    const uint64_t extraLength = uint64_t{heap->headerLength} + heap->heapLength;
    if (result == 0 && (extraLength > kLargestSegmentPayload || (extraLength != 0 && heap->image == nullptr)))
        result = kErrBadValue;
    if (result != 0) {
        qlDevDisposeDevelopedHeaderStage(stage);
        SetStatus(status, result);
        return nullptr;
    }
    // Points into the heap's image instead of copying it, so the heap must live as long as the
    // stage can be written to.
    c->extra = heap->image;
    c->extraLength = static_cast<uint16_t>(extraLength);
    return stage;
}

// Frees the heap's contents only if parsing left some, then the heap, the context and the stage
// whatever that returned; its status becomes the result.
int32_t qlDevDisposeDevelopedHeaderStage(qllStream* stage)
{
    if (stage == nullptr)
        return kBadArgument;
    auto* c = static_cast<HeaderContext*>(stage->context);
    int32_t status = 0;
    if (c != nullptr && c->heap != nullptr) {
        if (c->heap->image != nullptr || c->heap->heapData != nullptr)
            status = ParseFreeHeap(*c->heap);
        qlFreeMem(c->heap);
    }
    qlFreeMem(c);
    qlFreeMem(stage);
    return status;
}

}  // namespace devlib
