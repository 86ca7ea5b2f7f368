/*
 * Gives the AWB tests a table in the library's own form, a generation with three codec rows, and a
 * sensor plane read and written through a stream. The plane's stream hands its calls to an inner
 * memory stream over the samples, and a seek, read or write whose count reaches the chosen number
 * fails instead.
 */
#include "support/AwbFixtures.h"

#include "qlEC140Profile.h"
#include "streams/qlStreams.h"

namespace {

constexpr AwbCodecRows kTestAwbRows[] = {
    {0x1380000, true, 31, 3, 16, 2},
    {0x1400000, true, 31, 3, 16, 2},
    {0x1390000, false, 15, 12, 32, 4},
};

}  // namespace

const AwbGeneration kTestAwbGeneration = {kAwbTableWords, {}, kTestAwbRows, kEC140AwbGeneration.flashPresets};

AwbAdjTable awbAdjTableOf(const AwbTestTable& table)
{
    AwbAdjTable t;
    for (size_t i = 0; i < table.w.size(); ++i)
        t.w[i] = table.w[i];
    return t;
}

namespace {

AwbTestPlane& self(void* c)
{
    return *static_cast<AwbTestPlane*>(c);
}

}  // namespace

AwbTestPlane::AwbTestPlane(int w, int h, uint16_t fill) : width(w), height(h), samples(size_t(w) * size_t(h), fill)
{
    // The inner stream gets the vector's own storage, two bytes a sample, so samples must not be
    // resized while the plane lives.
    inner = qlCreateMemStreamOnBuffer(uint32_t(samples.size() * 2), samples.data(), QLL_PROGRESS_NONE, nullptr);
    stream = *inner;
    stream.context = this;
    stream.open = [](void* c, uint16_t m, qllStatus* s) { self(c).inner->open(self(c).inner->context, m, s); };
    stream.close = [](void* c, qllStatus* s) { self(c).inner->close(self(c).inner->context, s); };
    stream.seek = [](void* c, uint16_t o, int32_t off, qllStatus* s) {
        AwbTestPlane& p = self(c);
        // Counting comes before the test, so 1 fails the first seek and 0 never matches. Later
        // seeks go through again.
        if (++p.seeks == p.failSeek) {
            *s = 4;
            return;
        }
        p.inner->seek(p.inner->context, o, off, s);
    };
    stream.read = [](void* c, void* b, uint32_t* n, qllStatus* s) {
        AwbTestPlane& p = self(c);
        // A failed read reports zero bytes and status 5, apart from a seek's 4 and a write's 6.
        if (++p.reads == p.failRead) {
            *n = 0;
            *s = 5;
            return;
        }
        p.inner->read(p.inner->context, b, n, s);
    };
    stream.write = [](void* c, const void* b, uint32_t* n, qllStatus* s) {
        AwbTestPlane& p = self(c);
        if (++p.writes == p.failWrite) {
            *n = 0;
            *s = 6;
            return;
        }
        p.inner->write(p.inner->context, b, n, s);
    };
}

AwbTestPlane::~AwbTestPlane()
{
    qlDisposeMemStream(inner, 0);
}
