/*
 * Implements the client stream hooks over one heap block that grows as writes run past its end.
 * Creating the stream only records the sizes; the open hook allocates the block, and writes are
 * refused until then. The hooks share one state record reached through the stream's context.
 * Closing keeps the contents, so the data can be fetched afterwards, and disposal frees the block,
 * the state and the stream.
 */
#include "stream/GrowBufferStream.h"

#include <cstdlib>
#include <cstring>

#include "stream/Status.h"

namespace {

// Once open, cursorPtr equals data + position, and position <= length <= capacity. Any change to
// data or position must update cursorPtr too. The length marks the end of what was written, and
// kind is 1 for streams created here.
struct GrowState {
    uint16_t kind;
    uint8_t* data;
    uint32_t capacity;
    uint8_t* cursorPtr;
    uint32_t position;
    uint32_t length;
    uint32_t initialSize;
    uint32_t growStep;
};

constexpr qllStatus kBadRequest = qlstatus::kExportNotFound;
constexpr qllStatus kNoMemory = qlstatus::kExportNoMemory;

GrowState* stateOf(void* context)
{
    return static_cast<GrowState*>(context);
}

void growOpen(void* context, uint16_t, qllStatus* err)
{
    GrowState* s = stateOf(context);
    *err = 0;
    // Opening again keeps the contents and the position.
    if (s->data)
        return;
    if (s->initialSize == 0) {
        *err = kBadRequest;
        return;
    }
    s->data = static_cast<uint8_t*>(std::calloc(1, s->initialSize));
    if (!s->data) {
        *err = kNoMemory;
        return;
    }
    s->capacity = s->initialSize;
    s->cursorPtr = s->data;
    s->position = s->length = 0;
}

void growClose(void*, qllStatus* err)
{
    *err = 0;
}

void growRead(void* context, void* buffer, uint32_t* length, qllStatus* err)
{
    GrowState* s = stateOf(context);
    *err = 0;
    // A read at the end succeeds with a length of 0, and a partial one reports the smaller count
    // without an error.
    const uint32_t available = s->length > s->position ? s->length - s->position : 0;
    const uint32_t n = *length < available ? *length : available;
    if (n)
        std::memcpy(buffer, s->cursorPtr, n);
    s->cursorPtr += n;
    s->position += n;
    *length = n;
}

void growWrite(void* context, const void* buffer, uint32_t* length, qllStatus* err)
{
    GrowState* s = stateOf(context);
    *err = 0;
    if (!s->data) {
        *err = kBadRequest;
        *length = 0;
        return;
    }
    uint32_t n = *length;
    if (uint64_t(s->position) + n > s->capacity) {
        // Without a growth step the block is fixed: the part that fits is still written and
        // counted, but the status reports the failure.
        if (s->growStep == 0) {
            n = s->capacity - s->position;
            *err = kBadRequest;
        } else {
            const uint64_t excess = uint64_t(s->position) + n - s->capacity;
            // Rounds up to whole steps: with capacity 100, step 50 and position 90, writing 75
            // bytes exceeds by 65, takes 2 steps and gives 200.
            const uint64_t steps = (excess + s->growStep - 1) / s->growStep;
            const uint64_t newCapacity = s->capacity + steps * s->growStep;
            // The size is computed in 64 bits, so growth beyond what the 32-bit capacity can hold
            // is treated as out of memory.
            uint8_t* grown = newCapacity <= 0xFFFFFFFFu ? static_cast<uint8_t*>(std::calloc(1, newCapacity)) : nullptr;
            if (!grown) {
                *err = kNoMemory;
                return;
            }
            std::memcpy(grown, s->data, s->capacity);
            // The old block is freed only after the new one exists and is filled, so a failed
            // growth loses nothing already written.
            std::free(s->data);
            s->data = grown;
            s->capacity = static_cast<uint32_t>(newCapacity);
            // The old cursor pointed into the freed block and has to be rebased.
            s->cursorPtr = s->data + s->position;
        }
    }
    if (n)
        std::memcpy(s->cursorPtr, buffer, n);
    s->cursorPtr += n;
    s->position += n;
    // Overwriting earlier bytes after a seek back does not shorten the stream.
    if (s->position > s->length)
        s->length = s->position;
    *length = n;
}

void growSeek(void* context, uint16_t origin, int32_t offset, qllStatus* err)
{
    GrowState* s = stateOf(context);
    *err = 0;
    int64_t target;
    // Origins are 1 for the start, 2 for the current position and 3 for the end, unlike the
    // buffered reader's 0 and 1.
    if (origin == 1)
        target = offset;
    else if (origin == 2)
        target = int64_t(s->position) + offset;
    else if (origin == 3 && offset <= 0)
        target = int64_t(s->length) + offset;
    else
        target = -1;
    // Seeking beyond the written length is refused, so no unwritten gap can arise; -1 brings
    // unknown origins here too. The position stays put on failure.
    if (target < 0 || target > int64_t(s->length)) {
        *err = kBadRequest;
        return;
    }
    s->position = static_cast<uint32_t>(target);
    s->cursorPtr = s->data + s->position;
}

uint32_t growTell(void* context, qllStatus* err)
{
    *err = 0;
    return stateOf(context)->position;
}

}  // namespace

int32_t qlCreateGrowBufferStream(uint32_t initialSize, uint32_t growStep, qllStream** out)
{
    if (!out)
        return qlstatus::kExportBadArgument;
    *out = nullptr;
    auto* state = static_cast<GrowState*>(std::calloc(1, sizeof(GrowState)));
    auto* stream = static_cast<qllStream*>(std::calloc(1, sizeof(qllStream)));
    if (!state || !stream) {
        // Either allocation may have succeeded alone, and freeing null does nothing.
        std::free(state);
        std::free(stream);
        return qlstatus::kExportNoMemory;
    }
    state->kind = 1;
    state->initialSize = initialSize;
    state->growStep = growStep;
    stream->context = state;
    stream->reserved0 = 0;
    stream->reserved2 = 2;
    stream->progressMode = 1;
    stream->open = growOpen;
    stream->close = growClose;
    stream->read = growRead;
    stream->write = growWrite;
    stream->seek = growSeek;
    stream->tell = growTell;
    *out = stream;
    return 0;
}

// Lends the block without copying: the pointer holds until a write grows the block or the stream
// is disposed of. The size is the current position, so it covers everything written only if the
// position stands at the end.
int32_t qlGetGrowBufferData(qllStream* stream, uint8_t** data, uint32_t* size)
{
    if (!stream || !stream->context || stateOf(stream->context)->kind != 1)
        return qlstatus::kExportNotFound;
    const GrowState* s = stateOf(stream->context);
    *data = s->data;
    *size = s->position;
    return 0;
}

int32_t qlDisposeGrowBufferStream(qllStream* stream)
{
    if (!stream)
        return qlstatus::kExportNotFound;
    if (GrowState* s = stateOf(stream->context); s && s->kind == 1) {
        std::free(s->data);
        std::free(s);
    }
    std::free(stream);
    return 0;
}
