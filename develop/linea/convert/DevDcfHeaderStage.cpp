// The DCF header stage: the first write through it becomes SOI and the Exif APP1 (or the
// property writer's APP1 and the source's other segments) in place of the codec's own start.
#include <cstring>

#include "DevDcf.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "DevStreamCalls.h"
#include "memory/qlHandleMemory.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

constexpr uint32_t kDroppedStart = 20;  // SOI and an 18-byte APP0

// One DCF conversion runs at a time, so the prefix of the file being written lives here.
uint8_t g_dcfPrefix[6] = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00};

struct DcfHeaderContext {
    qllStream* wrapped;
    uint8_t firstWriteDone;
    DcfHeaderStart start;
};

int32_t WriteStart(qllStream* w, const DcfHeaderStart& p)
{
    if (p.twoPart == 0) {
        if (int32_t status = StreamWriteFull(w, g_dcfPrefix, sizeof g_dcfPrefix); status != 0)
            return status;
        return p.exifLength == 0 ? 0 : StreamWriteFull(w, p.exif, p.exifLength);
    }
    static const uint8_t kSoi[2] = {0xFF, 0xD8};
    if (int32_t status = StreamWriteFull(w, kSoi, sizeof kSoi); status != 0)
        return status;
    if (p.partOneLength != 0) {
        if (p.wrapPartOne) {
            const uint32_t length = p.partOneLength + 2;
            const uint8_t marker[4] = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
            if (int32_t status = StreamWriteFull(w, marker, sizeof marker); status != 0)
                return status;
        }
        if (int32_t status = StreamWriteFull(w, p.partOne, p.partOneLength); status != 0)
            return status;
    }
    return p.partTwoLength == 0 ? 0 : StreamWriteFull(w, p.partTwo, p.partTwoLength);
}

void DcfWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    qllStatus ignored;
    qllStream* w = WrappedOf<DcfHeaderContext>(context, status, ignored);
    if (w == nullptr || length == nullptr || (buffer == nullptr && *length != 0)) {
        *status = kStageNoContext;
        return;
    }
    auto* c = static_cast<DcfHeaderContext*>(context);
    const auto* data = static_cast<const uint8_t*>(buffer);
    const uint32_t offered = *length;
    if (c->firstWriteDone) {
        *status = offered == 0 ? 0 : StreamWriteFull(w, data, offered);
        return;
    }
    // Anything shorter than the start it replaces cannot be the codec's output.
    if (offered < kDroppedStart) {
        *status = kErrBadValue;
        return;
    }
    if ((*status = WriteStart(w, c->start)) != 0)
        return;
    if (offered > kDroppedStart && (*status = StreamWriteFull(w, data + kDroppedStart, offered - kDroppedStart)) != 0)
        return;
    c->firstWriteDone = 1;
}

}  // namespace

int32_t qlDevSetApp1Length(uint16_t length)
{
    qlStoreBE16(g_dcfPrefix + 4, length);
    return 0;
}

qllStream* qlDevCreateDcfHeaderStage(qllStream* wrapped, const DcfHeaderStart& start, int32_t* status)
{
    if (status != nullptr)
        *status = 0;
    auto* c = static_cast<DcfHeaderContext*>(qlAllocMem(sizeof(DcfHeaderContext)));
    qllStream* stage = c != nullptr ? qlDevNewStageRecord(c, wrapped) : nullptr;
    if (stage == nullptr) {
        qlFreeMem(c);
        if (status != nullptr)
            *status = kNoMemory;
        return nullptr;
    }
    c->wrapped = wrapped;
    c->start = start;
    ForwardAll<DcfHeaderContext>(stage);
    stage->read = ForwardReadAll<DcfHeaderContext, StreamReadFull>;
    stage->write = DcfWrite;
    return stage;
}

int32_t qlDevDisposeDcfHeaderStage(qllStream* stage)
{
    return DisposeWithContext(stage);
}

}  // namespace devlib
