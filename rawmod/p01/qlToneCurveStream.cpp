/*
 * Puts four lookup tables between a writer and a target stream. Creation builds the tables from
 * the parameter body. After that, open, write, close and progress calls change or count what they
 * need and go on to the target, while read, seek and tell are refused. A write converts into a
 * buffer owned by the context, forwards that, and copies its unconverted input to the fill cache.
 * The replay skips the stream's own callbacks: it opens the target itself, sends cached lines
 * through the same conversion and closes it.
 */
#include "qlToneCurveStream.h"

#include <algorithm>
#include <cstring>

#include "colour/qlcYuv2RgbOutProc.h"
#include "memory/qlHandleMemory.h"
#include "qlP01Status.h"
#include "streams/qlStreamRecord.h"

namespace p01 {

namespace {

constexpr int32_t kReadRefused = 167;
constexpr int32_t kNotSupported = 7;

void buildTable(const uint8_t* body, size_t offset, uint16_t* table)
{
    qlDevT_ToneCurve curve;
    std::memcpy(&curve, body + offset, sizeof curve);
    // A curve without points gets a halving ramp, because tables hold 15-bit values on a 16-bit
    // axis: entry 40000 is 20000, and doubling it restores the scale.
    if (curve.count)
        qlcYuv2RgbOutProc::MakeToneCurveLut(&curve, table, kToneEntries - 1);
    else
        for (int32_t k = 0; k < kToneEntries; ++k)
            table[k] = uint16_t(k >> 1);
}

// The tables run on a 16-bit input axis and give 15-bit values: an 8-bit sample enters at its
// top byte and leaves as the table's top 8 bits, a 16-bit one enters whole and leaves doubled.
void convert(const qlToneContext& c, const uint8_t* in, uint8_t* out, uint32_t bytes)
{
    // The channel result is doubled to index the master table, so the highest index is 2 x 32767 =
    // 65534. With ramps in both tables, the 8-bit sample 128 enters at 32768, becomes 16384,
    // indexes the master at 32768, gives 16384 again and leaves as 16384 >> 7 = 128.
    if (c.inputBits == 16) {
        for (uint32_t i = 0; i + 6 <= bytes; i += 6)
            for (int k = 0; k < 3; ++k) {
                uint16_t v;
                std::memcpy(&v, in + i + 2 * k, 2);
                v = uint16_t(c.master[2 * c.channel[k][v]] << 1);
                std::memcpy(out + i + 2 * k, &v, 2);
            }
        return;
    }
    for (uint32_t i = 0; i + 3 <= bytes; i += 3)
        for (int k = 0; k < 3; ++k)
            out[i + k] = uint8_t(c.master[2 * c.channel[k][in[i + k] << 8]] >> 7);
}

// A conversion buffer of exactly length bytes.
bool conversionFor(qlToneContext& c, uint32_t length)
{
    if (c.conversion && c.conversionLength == length)
        return true;
    qlFreeMem(c.conversion);
    // A length of 0 still asks for one byte, so that null can only mean failure. After a failure
    // the recorded length is 0 and the pointer null, so the next call tries again.
    c.conversion = static_cast<uint8_t*>(qlAllocMem(length ? length : 1));
    c.conversionLength = c.conversion ? length : 0;
    return c.conversion != nullptr;
}

void toneOpen(void* context, uint16_t mode, qllStatus* status)
{
    auto* c = static_cast<qlToneContext*>(context);
    // Each open starts filling the cache from its first byte again, so a second pass overwrites
    // the first instead of following it.
    c->fillOffset = 0;
    *status = 0;
    if (c->target->open)
        c->target->open(c->target->context, mode, status);
}

void toneClose(void* context, qllStatus* status)
{
    auto* c = static_cast<qlToneContext*>(context);
    c->fillOffset = 0;
    *status = 0;
    if (c->target->close)
        c->target->close(c->target->context, status);
}

void toneRead(void*, void*, uint32_t* length, qllStatus* status)
{
    *length = 0;
    *status = kReadRefused;
}

void toneWrite(void* context, const void* bytes, uint32_t* length, qllStatus* status)
{
    auto* c = static_cast<qlToneContext*>(context);
    // The length is saved first because the target receives the same pointer and may change it,
    // while the cache bookkeeping needs the count handed in.
    const uint32_t n = *length;
    if (!conversionFor(*c, n)) {
        *length = 0;
        *status = P01_NO_MEMORY;
        return;
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    convert(*c, in, c->conversion, n);
    *status = 0;
    if (c->target->write)
        c->target->write(c->target->context, c->conversion, length, status);
    if (qlcToneCurveCash* f = c->fill; f && f->buffer) {
        // The cache was sized for the requested output: what a develop writes beyond it is not kept.
        const uint32_t room = f->bufferBytes > c->fillOffset ? f->bufferBytes - c->fillOffset : 0;
        // The cache takes the input, not the converted bytes, so that other curves can be applied
        // later. With 100 bytes of buffer, 90 filled and 30 arriving, 10 are copied, the offset
        // moves to 120 and the byte count stays at 100.
        std::memcpy(f->buffer + c->fillOffset, in, std::min(room, n));
        c->fillOffset += n;
        f->byteCount = int32_t(std::min(c->fillOffset, f->bufferBytes));
        // The last write sets the line length by which the replay divides the byte count, so
        // writes are expected to be one line each and equally long.
        f->lineLength = int32_t(n);
    }
}

void toneSeek(void*, uint16_t, int32_t, qllStatus* status)
{
    *status = kNotSupported;
}

uint32_t toneTell(void*, qllStatus* status)
{
    *status = kNotSupported;
    return 0;
}

// Reports go to the client with the client's own context, not with this stream's.
void toneProgress(void* context, uint16_t code, qllStatus* status)
{
    const auto* c = static_cast<qlToneContext*>(context);
    *status = 0;
    if (c->target->progress)
        c->target->progress(c->target->context, code, status);
}

// The target and both caches are only borrowed and stay with their owners.
void freeContext(qlToneContext* c)
{
    if (!c)
        return;
    for (uint16_t* t : c->channel)
        qlFreeMem(t);
    qlFreeMem(c->master);
    qlFreeMem(c->conversion);
    qlFreeMem(c);
}

// Callers must check that the target has a progress callback before coming here.
qllStatus report(const qllStream* target, uint16_t percent)
{
    qllStatus s = 0;
    target->progress(target->context, percent, &s);
    return s;
}

}  // namespace

qllStream* qlCreateToneCurveStream(int32_t itemId, const uint8_t* body, uint16_t inputBits, uint16_t outputBits,
                                   qllStream* target, qlcToneCurveCash* replay, qlcToneCurveCash* fill,
                                   int32_t* status)
{
    if (itemId != kToneItemId) {
        *status = kNotSupported;
        return nullptr;
    }
    auto* stream = static_cast<qllStream*>(qlAllocMem(sizeof(qllStream)));
    auto* c = static_cast<qlToneContext*>(qlAllocMem(sizeof(qlToneContext)));
    bool ok = stream && c;
    if (ok) {
        // The first failed allocation stops the later ones, and the cleanup below then releases
        // whatever was obtained.
        for (uint16_t*& t : c->channel)
            ok = ok && (t = static_cast<uint16_t*>(qlAllocMem(kToneEntries * 2))) != nullptr;
        ok = ok && (c->master = static_cast<uint16_t*>(qlAllocMem(kToneEntries * 2))) != nullptr;
    }
    if (!ok) {
        freeContext(c);
        qlFreeMem(stream);
        *status = P01_NO_MEMORY;
        return nullptr;
    }
    c->target = target;
    c->itemId = itemId;
    c->inputBits = inputBits;
    c->outputBits = outputBits;
    c->replay = replay;
    c->fill = fill;
    buildTable(body, kToneBodyOffsets[0], c->master);
    for (int k = 0; k < 3; ++k)
        buildTable(body, kToneBodyOffsets[1 + k], c->channel[k]);
    stream->context = c;
    stream->reserved2 = 2;
    stream->progressMode = target->progressMode;
    // A progress callback is offered only when the target has one, so a caller testing for it sees
    // the target's own ability.
    ql::setStreamOps(stream, {&toneOpen, &toneClose, &toneRead,
                              &toneWrite, &toneSeek, &toneTell}, target->progress ? &toneProgress : nullptr);
    *status = 0;
    return stream;
}

qlToneContext* qlToneContextOf(qllStream* stream)
{
    return stream ? static_cast<qlToneContext*>(stream->context) : nullptr;
}

int32_t qlReplayToneCurveCache(qlToneContext* c)
{
    qllStream* target = c->target;
    const qlcToneCurveCash* cache = c->replay;
    // Nothing has been opened yet, so this return, like the one after a failed open, leaves out
    // the close.
    if (!cache || !target->open || !target->close || !target->write)
        return P01_MISSING;
    qllStatus s = 0;
    target->open(target->context, QLL_OPEN_WRITE, &s);
    if (s)
        return s;
    const uint32_t lineLength = uint32_t(std::max(cache->lineLength, 0));
    // Only whole lines are replayed: 1000 bytes at 300 a line give 3 lines, and the last 100 bytes
    // are left out.
    const uint32_t lines = lineLength ? uint32_t(std::max(cache->byteCount, 0)) / lineLength : 0;
    int32_t result = 0;
    if (!conversionFor(*c, lineLength))
        result = P01_NO_MEMORY;
    if (!result && target->progressMode == QLL_PROGRESS_EVERY_STEP && target->progress)
        result = report(target, 0);
    for (uint32_t y = 0; !result && y < lines && cache->buffer; ++y) {
        convert(*c, cache->buffer + size_t(y) * lineLength, c->conversion, lineLength);
        // The target gets a fresh copy of the length for each line, so a changed value can't
        // affect the next one.
        uint32_t length = lineLength;
        target->write(target->context, c->conversion, &length, &s);
        result = s;
    }
    if (!result && target->progressMode != QLL_PROGRESS_NONE && target->progress)
        result = report(target, QLL_PROGRESS_DONE);
    // The close has its own status so that it can't hide an earlier failure; its result counts
    // only when all before it succeeded.
    qllStatus closed = 0;
    target->close(target->context, &closed);
    return result ? result : closed;
}

void VkfPlay_FreeToneWrapper(qllStream* stream)
{
    if (!stream)
        return;
    freeContext(static_cast<qlToneContext*>(stream->context));
    qlFreeMem(stream);
}

}  // namespace p01
