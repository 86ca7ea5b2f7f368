// The line stages of a chain: the bit-depth stages between 8-bit and 16-bit samples (each works
// both ways: the narrowing stage narrows what is written and widens what is read, the widening
// stage the opposite), and the read stage that turns one-channel lines into RGB lines. Each
// holds one buffer of a line, made with the stage; longer transfers pass a buffer at a time.
#include <algorithm>
#include <cstring>

#include "DevStage.h"
#include "DevStageChain.h"
#include "DevStageHooks.h"
#include "DevStatus.h"
#include "memory/qlHandleMemory.h"

namespace devlib {

namespace {

// Stages that sit between a producer or consumer of lines and a wrapped stream, and convert
// samples on the way through one buffer kept in the stage's context. A transfer checks the
// context, converts into or out of that buffer, calls the wrapped stream and puts into the
// caller's length what really passed, counted in the caller's own format. The depth stages repeat
// this until the request is met, the status is not 0 or the wrapped stream comes up short; the
// one-channel reads do it once per call. Seek and tell are refused, while open, close and progress
// are forwarded.
constexpr qllStatus kBroken = 98;

// The row belongs to the stage and is overwritten by each transfer, so nothing in it outlives a
// call.
struct LineStageContext {
    qllStream* wrapped;
    uint8_t* row;
    uint32_t bufferSize;  // bytes
};

// On success this also clears the status, which the transfer loops need: they run only while it is
// 0. On failure the caller's length stays as it was.
LineStageContext* ContextOf(void* context, const void* buffer, const uint32_t* length, qllStatus* status)
{
    auto* c = static_cast<LineStageContext*>(context);
    if (c == nullptr || c->wrapped == nullptr || c->row == nullptr || buffer == nullptr || length == nullptr) {
        *status = kBroken;
        return nullptr;
    }
    *status = 0;
    return c;
}

// Writes n bytes of the buffer on; the bytes the wrapped stream took.
uint32_t WriteOn(LineStageContext& c, uint32_t n, qllStatus* status)
{
    if (c.wrapped->write == nullptr) {
        *status = kBroken;
        return 0;
    }
    uint32_t taken = n;
    c.wrapped->write(c.wrapped->context, c.row, &taken, status);
    // A stream that claims more than it was offered must not push the caller's count past its
    // total.
    return std::min(taken, n);
}

uint32_t ReadIn(LineStageContext& c, uint32_t n, qllStatus* status)
{
    if (c.wrapped->read == nullptr) {
        *status = kBroken;
        return 0;
    }
    // The one-channel reads do not split their requests, so the request is cut to the buffer here.
    uint32_t got = std::min(n, c.bufferSize);
    c.wrapped->read(c.wrapped->context, c.row, &got, status);
    return std::min(got, n);
}

void NarrowingWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    const auto* samples = static_cast<const uint16_t*>(buffer);
    // An odd last byte is no whole sample and is left out: a length of 7 gives 3 samples and comes
    // back as 6.
    const uint32_t total = *length / 2;
    uint32_t done = 0;
    while (done < total && *status == 0) {
        // A narrowed sample takes one byte, so the buffer's size in bytes is also its size in
        // samples.
        const uint32_t n = std::min(total - done, c->bufferSize);
        // Only the high byte is kept, without rounding: 0x12FF becomes 0x12.
        for (uint32_t i = 0; i < n; ++i)
            c->row[i] = static_cast<uint8_t>(samples[done + i] >> 8);
        const uint32_t taken = WriteOn(*c, n, status);
        done += taken;
        // Stopping on a short write also ends the loop when the stream takes nothing yet reports
        // 0; otherwise it would never finish.
        if (taken < n)
            break;
    }
    *length = 2 * done;
}

void NarrowingRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    auto* samples = static_cast<uint16_t*>(buffer);
    const uint32_t total = *length / 2;
    uint32_t done = 0;
    while (done < total && *status == 0) {
        const uint32_t wanted = std::min(total - done, c->bufferSize);
        const uint32_t got = ReadIn(*c, wanted, status);
        // The low byte is filled with zero, so 0xFF becomes 0xFF00 and not 0xFFFF. Narrowing it
        // again gives back the same byte.
        for (uint32_t i = 0; i < got; ++i)
            samples[done + i] = static_cast<uint16_t>(c->row[i] << 8);
        done += got;
        if (got < wanted)
            break;
    }
    *length = 2 * done;
}

void WideningWrite(void* context, const void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    auto* samples = reinterpret_cast<uint16_t*>(c->row);
    // Widened samples take two bytes each, so the buffer holds half as many samples as bytes. The
    // size is at least 6, so the capacity is never 0.
    const uint32_t capacity = c->bufferSize / 2;
    const uint32_t total = *length;
    uint32_t done = 0;
    while (done < total && *status == 0) {
        const uint32_t n = std::min(total - done, capacity);
        for (uint32_t i = 0; i < n; ++i)
            samples[i] = static_cast<uint16_t>(bytes[done + i] << 8);
        // The stream counts bytes and the loop counts samples; an odd number of bytes is rounded
        // down to whole samples.
        const uint32_t taken = WriteOn(*c, 2 * n, status) / 2;
        done += taken;
        if (taken < n)
            break;
    }
    *length = done;
}

void WideningRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const auto* samples = reinterpret_cast<const uint16_t*>(c->row);
    const uint32_t total = *length;
    uint32_t done = 0;
    while (done < total && *status == 0) {
        const uint32_t wanted = std::min(total - done, c->bufferSize / 2);
        // The request goes out in bytes, two for each byte the caller wants, and the answer is
        // turned back into samples.
        const uint32_t got = ReadIn(*c, 2 * wanted, status) / 2;
        for (uint32_t i = 0; i < got; ++i)
            bytes[done + i] = static_cast<uint8_t>(samples[i] >> 8);
        done += got;
        if (got < wanted)
            break;
    }
    *length = done;
}

// One bit a sample: 0 is white, 1 black, most significant bit first. Only whole pixels are
// produced, so a length that is not a multiple of 3 never writes past the caller's buffer.
void MonoBitsRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    const uint32_t wanted = *length;
    // One source byte holds 8 pixels, or 24 bytes of RGB, and a part counts as a whole. For 30
    // wanted bytes that is 53 / 24 = 2 source bytes, of which 10 bits are used. The other 6 are
    // dropped, so the next read starts on a new byte; with rows padded to whole bytes, a read
    // should therefore cover one line.
    const uint32_t got = ReadIn(*c, (wanted + 23) / 24, status);
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t produced = 0;
    for (uint32_t i = 0; i < got * 8 && produced + 3 <= wanted; ++i) {
        // The shift binds tighter than the mask: pixel 0 takes bit 7 of the first byte, pixel 7
        // bit 0, and pixel 8 bit 7 of the next.
        const bool black = (c->row[i / 8] >> (7 - i % 8) & 1) != 0;
        std::memset(out + produced, black ? 0 : 255, 3);
        produced += 3;
    }
    *length = produced;
}

void MonoBytesRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    LineStageContext* c = ContextOf(context, buffer, length, status);
    if (c == nullptr)
        return;
    // One grey byte becomes three equal ones, so 100 wanted bytes ask for 33 samples and return 99
    // bytes. A request beyond the buffer comes back with a smaller length.
    const uint32_t got = ReadIn(*c, *length / 3, status);
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < got; ++i)
        std::memset(out + 3 * i, c->row[i], 3);
    *length = 3 * got;
}

template <qllStatus Status>
void RefusedWrite(void*, const void*, uint32_t*, qllStatus* status)
{
    *status = Status;
}

void RefusedSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    *status = kNotSupported;
}

uint32_t RefusedTell(void*, qllStatus* status)
{
    *status = kNotSupported;
    return 0;
}

// Forwards, but a missing context or wrapped stream is the line stages' 98.
void LineOpen(void* context, uint16_t mode, qllStatus* status)
{
    ForwardOpen<LineStageContext>(context, mode, status);
    if (*status == kStageNoContext)
        *status = kBroken;
}

void LineClose(void* context, qllStatus* status)
{
    ForwardClose<LineStageContext>(context, status);
    if (*status == kStageNoContext)
        *status = kBroken;
}

void LineProgress(void* context, uint16_t percent, qllStatus* status)
{
    ForwardProgress<LineStageContext>(context, percent, status);
    if (*status == kStageNoContext)
        *status = kBroken;
}

// Builds what the three kinds have in common. Read and write are left for the caller to set,
// because only they differ between the kinds. A width of 0 is refused, as it would leave a buffer
// without room for a single sample.
qllStream* NewLineStage(qllStream* wrapped, const qlBaseFullViewProperties* description, uint32_t bytesPerPixel)
{
    if (wrapped == nullptr || description == nullptr || description->view.width == 0)
        return nullptr;
    const uint32_t size = uint32_t{description->view.width} * bytesPerPixel;
    LineStageContext* c = nullptr;
    uint8_t* row = nullptr;
    // Fills in c and row, which then go into the context so that each transfer finds its buffer.
    qllStream* stage = NewStageWithRow(wrapped, size, c, row);
    if (stage == nullptr)
        return nullptr;
    *c = {wrapped, row, size};
    stage->open = LineOpen;
    stage->close = LineClose;
    stage->seek = RefusedSeek;
    stage->tell = RefusedTell;
    stage->progress = LineProgress;
    return stage;
}

}  // namespace

qllStream* qlDevCreateNarrowingStage(qllStream* wrapped, uint16_t, qlBaseFullViewProperties* description)
{
    // Three 8-bit samples a pixel: a line of 10 pixels needs 30 bytes.
    qllStream* stage = NewLineStage(wrapped, description, 3);
    if (stage != nullptr) {
        stage->read = NarrowingRead;
        stage->write = NarrowingWrite;
    }
    return stage;
}

qllStream* qlDevCreateWideningStage(qllStream* wrapped, uint16_t, qlBaseFullViewProperties* description)
{
    // The buffer holds the 16-bit side here, two bytes for each of three samples: 10 pixels need
    // 60 bytes.
    qllStream* stage = NewLineStage(wrapped, description, 6);
    if (stage != nullptr) {
        stage->read = WideningRead;
        stage->write = WideningWrite;
    }
    return stage;
}

qllStream* qlDevCreateMonoToRgbReadStage(qllStream* wrapped, uint16_t, qlBaseFullViewProperties* description)
{
    qllStream* stage = NewLineStage(wrapped, description, 3);
    if (stage != nullptr) {
        // The choice is made once, from the description as it stands now; changing the description
        // later has no effect on the stage.
        stage->read = description->view.bitsPerSample == 1 ? MonoBitsRead : MonoBytesRead;
        stage->write = RefusedWrite<kNotSupported>;
    }
    return stage;
}

int32_t qlDevDisposeChainLineStage(qllStream* stage)
{
    // One function serves all three kinds, since they share the context type and the way they were
    // allocated.
    return DisposeWithRow<LineStageContext>(stage);
}

}  // namespace devlib
