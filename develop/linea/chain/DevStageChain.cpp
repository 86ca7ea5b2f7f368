// The chain builder and its head. The head forwards every operation to the first stage, so that
// the producer (a RAW module, the codec's decoder) sees one stream whatever stands behind it.
#include "DevStageChain.h"

#include <cstring>

#include "DevStage.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreamRecord.h"

namespace devlib {

namespace {

// Builds a chain of stages in front of a target stream and hands out a head that looks like one
// plain stream. The image kind in the description picks the far end, and a depth stage goes in
// front when the caller's lines have another sample depth than that end accepts. The chain record
// holds each created stage in a slot of its own, for disposal, and firstStage, which says where
// the head sends its calls. Whoever gets the head must give it back to qlDevDisposeStageChain,
// which frees the stages, the record and the head together.
constexpr uint8_t kLines8 = 4;
constexpr uint8_t kLines16 = 7;
constexpr qllStatus kHeadBroken = 98;

// Looks the first stage up anew on each call and answers 98 when there is none. A head operation
// then does nothing more.
qllStream* FirstOf(void* context, qllStatus* status)
{
    auto* chain = static_cast<qlDevStageChain*>(context);
    if (chain == nullptr || chain->firstStage == nullptr) {
        if (status != nullptr)
            *status = kHeadBroken;
        return nullptr;
    }
    return chain->firstStage;
}

// The head's operations: the first stage's own, called with its context.
void HeadOpen(void* context, uint16_t mode, qllStatus* status)
{
    // When the first stage lacks an operation, nothing is called and the status keeps the value
    // the caller gave it. The other head operations do the same.
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->open != nullptr)
        f->open(f->context, mode, status);
}

void HeadClose(void* context, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->close != nullptr)
        f->close(f->context, status);
}

void HeadRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->read != nullptr)
        f->read(f->context, buffer, length, status);
}

void HeadWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->write != nullptr)
        f->write(f->context, buffer, length, status);
}

void HeadSeek(void* context, uint16_t origin, int32_t offset, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->seek != nullptr)
        f->seek(f->context, origin, offset, status);
}

uint32_t HeadTell(void* context, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->tell != nullptr)
        return f->tell(f->context, status);
    // This 0 stands for a missing stage or tell function as well as for a real start position, so
    // only the status can tell them apart.
    return 0;
}

void HeadProgress(void* context, uint16_t percent, qllStatus* status)
{
    if (qllStream* f = FirstOf(context, status); f != nullptr && f->progress != nullptr)
        f->progress(f->context, percent, status);
}

// Goes through the slots and not through firstStage, which may repeat a slot or be the caller's
// own stream. A failing stage does not stop the rest from being disposed; the first status that is
// not 0 is the answer. Empty slots are skipped, so a half-built chain can be passed in too.
int32_t DisposeStages(qlDevStageChain& chain)
{
    int32_t first = 0;
    const auto remember = [&first](int32_t status) {
        if (first == 0)
            first = status;
    };
    if (chain.codecStage != nullptr)
        remember(qlDevDisposeChainCodecStage(chain.codecStage));
    if (chain.bmpStage != nullptr)
        remember(qlDevDisposeChainBmpStage(chain.bmpStage));
    if (chain.monoToRgbStage != nullptr)
        remember(qlDevDisposeChainLineStage(chain.monoToRgbStage));
    if (chain.wideningStage != nullptr)
        remember(qlDevDisposeChainLineStage(chain.wideningStage));
    if (chain.narrowingStage != nullptr)
        remember(qlDevDisposeChainLineStage(chain.narrowingStage));
    return first;
}

// The stage at the chain's far end: the codec, the BMP stage or the stream itself. A codec reads
// every coded kind and writes two; its grey lines are read through a stage that makes them RGB.
// False for a kind the chain cannot take.
bool BuildEnd(qlDevStageChain& chain, qllStream* stream, bool input, qlBaseFullViewProperties* description,
              uint8_t& accepted)
{
    const uint16_t direction = input ? kChainInput : kChainOutput;
    switch (chain.format) {
    case 5:
    case 6:
    case 8:
    case 9:
        // These kinds can be read but not written.
        if (!input)
            return false;
        [[fallthrough]];
    case 2:
    case 3:
        // The slot keeps the stage for disposal, while firstStage may still move on to a stage put
        // in front of it.
        chain.codecStage = chain.firstStage = qlDevCreateChainCodecStage(stream, direction, description);
        accepted = kLines8;
        // For output the description is the caller's own and the codec takes 8-bit lines. For
        // input, creating the stage has just replaced the view with what the codec found, and the
        // checks below use those values.
        if (!input || chain.codecStage == nullptr)
            break;
        if (description->view.isColour != 0)
            accepted = description->view.bitsPerSample < 9 ? kLines8 : kLines16;
        else
            chain.monoToRgbStage = chain.firstStage =
                qlDevCreateMonoToRgbReadStage(chain.codecStage, kChainInput, description);
        break;
    case kLines8:
    case kLines16:
        // Plain lines need no stage at this end. The target itself comes first and is in no slot,
        // so DisposeStages leaves it alone.
        chain.firstStage = stream;
        accepted = chain.format;
        break;
    case 13:
    case 14:
        chain.bmpStage = chain.firstStage = qlDevCreateChainBmpStage(stream, direction, description);
        accepted = kLines8;
        break;
    default:
        return false;
    }
    // A stage that could not be created shows up here as a null first stage.
    return chain.firstStage != nullptr;
}

}  // namespace

qllStream* qlDevCreateStageChain(qllStream* target, uint16_t direction, qlBaseFullViewProperties* description,
                                 uint8_t lineKind)
{
    if (target == nullptr || description == nullptr || (lineKind != kLines8 && lineKind != kLines16) ||
        direction == kChainRefused)
        return nullptr;
    auto* head = static_cast<qllStream*>(qlAllocMem(sizeof(qllStream)));
    // The slots are tested before anything in this function clears them, so the code relies on the
    // allocation coming back zeroed.
    auto* chain = static_cast<qlDevStageChain*>(qlAllocMem(sizeof(qlDevStageChain)));
    bool built = head != nullptr && chain != nullptr;
    uint8_t accepted = 0;
    if (built) {
        // The kind has to be saved first, because creating an input stage can overwrite the
        // description.
        chain->format = description->view.imageKind;
        built = BuildEnd(*chain, target, direction == kChainInput, description, accepted);
    }
    // With 16-bit lines over an 8-bit end the narrowing stage goes in: writes lose their low byte
    // and reads are widened. With 8-bit lines over a 16-bit end the widening stage does the
    // opposite.
    if (built && lineKind != accepted) {
        // The depth stage sees lines of the producer's (or the reader's) own kind.
        qlBaseFullViewProperties lines = *description;
        lines.view.imageKind = lineKind;
        // The reference puts the new stage straight into its slot, where disposal finds it.
        qllStream*& slot = lineKind == kLines16 ? chain->narrowingStage : chain->wideningStage;
        slot = lineKind == kLines16 ? qlDevCreateNarrowingStage(chain->firstStage, direction, &lines)
                                    : qlDevCreateWideningStage(chain->firstStage, direction, &lines);
        chain->firstStage = slot;
        built = slot != nullptr;
    }
    if (!built) {
        // The stages go first, since their only pointers are inside the chain record.
        if (chain != nullptr)
            DisposeStages(*chain);
        qlFreeMem(chain);
        qlFreeMem(head);
        return nullptr;
    }
    head->context = chain;
    head->reserved0 = 0;
    head->reserved2 = 2;
    // The head takes over the target's progress mode, whatever stages lie between them.
    head->progressMode = target->progressMode;
    ql::setStreamOps(head, {HeadOpen, HeadClose, HeadRead, HeadWrite, HeadSeek, HeadTell}, HeadProgress);
    return head;
}

int32_t qlDevDisposeStageChain(qllStream* head)
{
    if (head == nullptr)
        return kHeadBroken;
    auto* chain = static_cast<qlDevStageChain*>(head->context);
    // The status must be taken before the record is freed. A head without a chain answers 0, a
    // null head 98.
    const int32_t status = chain != nullptr ? DisposeStages(*chain) : 0;
    qlFreeMem(chain);
    qlFreeMem(head);
    return status;
}

}  // namespace devlib
