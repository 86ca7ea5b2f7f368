// The BMP reader stage: a BMP file read as top-down rows of RGB triples, whatever its depth and
// row order. One stored row is held at a time; a read may end within a pixel and the next one
// continues there.
#include <algorithm>
#include <cstring>

#include "DevBmpStages.h"
#include "DevStage.h"
#include "DevStageHooks.h"
#include "memory/qlHandleMemory.h"
#include "streams/qlStreams.h"
#include "bytes/qlByteOrder.h"

namespace devlib {

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kLargestSide = 0xFFFF;  // descriptions hold 16-bit sizes

struct ChannelMask {
    uint32_t mask;
    int32_t shift;  // moves the mask's top bit to bit 7
};

// The reading position is row, column and sample together; open and seek set it and ReaderRead
// moves it. The header, palette, masks and height are filled once by ReadLayout and only read
// afterwards.
struct BmpReaderContext {
    qllStream* source;
    // Where the source stood when ReadLayout opened it. File offsets are added to this, so a BMP
    // may begin partway into its stream.
    uint32_t base;
    qlDevBmpHeader header;
    uint32_t height;  // absolute
    bool topDown;
    uint8_t palette[256][4];
    ChannelMask channel[3];  // red, green, blue
    uint32_t storedRowLength;
    uint8_t* line;
    // Signed and wider than row, so that -1 can't equal any row number.
    int64_t loadedRow;  // image row held in line, -1 for none
    uint32_t row;       // image row of the next byte, counted from the top
    uint32_t column;
    uint32_t sample;    // 0 red, 1 green, 2 blue of the current pixel
    // The converted pixel is kept between calls, since the caller's buffer may end after its red
    // or green byte.
    uint8_t pixel[3];
};

// Finds the highest set bit and the shift that brings it to bit 7. 0x7C00 has top bit 14, so the
// shift is -7 and a full channel gives 0xF8; 0x1F has top bit 4, so the shift is 3 and gives 0xF8
// too.
ChannelMask MaskFor(uint32_t mask)
{
    // The search below ends only at a set bit, so an empty mask has to leave here; its channel
    // then reads as 0.
    if (mask == 0)
        return {0, 0};
    int top = 31;
    while ((mask & (1u << top)) == 0)
        --top;
    return {mask, 8 - (top + 1)};
}

uint8_t Channel(uint32_t value, const ChannelMask& c)
{
    const uint32_t v = value & c.mask;
    return static_cast<uint8_t>(c.shift >= 0 ? v << c.shift : v >> -c.shift);
}

int32_t LoadRow(BmpReaderContext* c)
{
    // Bottom-up files store the last image row first: with a height of 4, image row 0 is stored
    // row 3.
    const uint32_t stored = c->topDown ? c->row : c->height - 1 - c->row;
    qllStream* s = c->source;
    if (s->seek == nullptr || s->read == nullptr)
        return kStageNoContext;
    qllStatus status = 0;
    // An absolute seek for every row, so it doesn't matter where the source was left by the
    // previous row or by open. The product is taken in 64 bits before narrowing.
    s->seek(s->context, QLL_SEEK_START,
            static_cast<int32_t>(c->base + c->header.dataOffset + uint64_t(stored) * c->storedRowLength), &status);
    if (status != 0)
        return status;
    if ((status = qlStreamReadExact(s, c->line, c->storedRowLength)) != 0)
        return status;
    // Set only after a complete read, so a row that failed to load is tried again by the next
    // read.
    c->loadedRow = c->row;
    return 0;
}

void ConvertPixel(BmpReaderContext* c)
{
    const uint8_t* line = c->line;
    const uint32_t x = c->column;
    // Palette entries are stored blue, green, red and a fourth byte that is ignored, hence the
    // reversed order.
    const auto fromPalette = [c](uint32_t index) {
        const uint8_t* e = c->palette[index & 0xFF];
        c->pixel[0] = e[2];
        c->pixel[1] = e[1];
        c->pixel[2] = e[0];
    };
    switch (c->header.bitsPerPixel) {
    // The leftmost pixel is the highest bit: x = 10 takes byte 1 shifted right by 5. The shift
    // binds tighter than the &.
    case 1: fromPalette(line[x / 8] >> (7 - x % 8) & 1); break;
    case 4: fromPalette(line[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF); break;
    case 8: fromPalette(line[x]); break;
    case 24:
        c->pixel[0] = line[3 * x + 2];
        c->pixel[1] = line[3 * x + 1];
        c->pixel[2] = line[3 * x];
        break;
    // Only 16 and 32 bits get here, because ReadLayout refuses other depths. The bytes are joined
    // in little-endian order before the masks apply.
    default: {
        const uint32_t bytes = c->header.bitsPerPixel / 8;
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            value |= uint32_t(line[bytes * x + i]) << (8 * i);
        for (int k = 0; k < 3; ++k)
            c->pixel[k] = Channel(value, c->channel[k]);
    }
    }
}

void ReaderOpen(void* context, uint16_t mode, qllStatus* status)
{
    auto* c = static_cast<BmpReaderContext*>(context);
    *status = 0;
    if (c == nullptr || c->source == nullptr || c->source->open == nullptr) {
        *status = kStageNoContext;
        return;
    }
    c->source->open(c->source->context, mode, status);
    c->row = c->column = c->sample = 0;
    // Forgets the held row, so the first read after an open loads from the source again.
    c->loadedRow = -1;
}

// Copies byte by byte, loading a row and converting a pixel only when the position needs it. On
// return length holds the bytes delivered, also after an error; at the end of the image it is
// short or 0 with status 0.
void ReaderRead(void* context, void* buffer, uint32_t* length, qllStatus* status)
{
    auto* c = static_cast<BmpReaderContext*>(context);
    *status = 0;
    if (c == nullptr || buffer == nullptr || length == nullptr) {
        *status = kStageNoContext;
        return;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    const uint32_t width = static_cast<uint32_t>(c->header.width);
    while (delivered < *length) {
        // The step to the next row waits until another byte is wanted, so a read that ends with a
        // row loads nothing further.
        if (c->column == width) {
            c->column = 0;
            ++c->row;
        }
        if (c->row >= c->height)
            break;
        if (c->loadedRow != c->row && (*status = LoadRow(c)) != 0)
            break;
        // A call that begins within a pixel converts it again, because a seek may have moved the
        // position since pixel was filled.
        if (c->sample == 0 || delivered == 0)
            ConvertPixel(c);
        out[delivered++] = c->pixel[c->sample];
        if (++c->sample == 3) {
            c->sample = 0;
            ++c->column;
        }
    }
    *length = delivered;
}

// The offset of the next whole pixel in the RGB rows.
uint32_t ReaderTell(void* context, qllStatus* status)
{
    auto* c = static_cast<BmpReaderContext*>(context);
    *status = 0;
    if (c == nullptr) {
        *status = kStageNoContext;
        return 0;
    }
    // A pixel already begun counts as passed: in row 0, column 10 with sample 1 gives 11 * 3 = 33.
    // After a row's last pixel, column equals width and the sum is the start of the next row.
    const uint64_t pixel = uint64_t(c->row) * static_cast<uint32_t>(c->header.width) + c->column + (c->sample != 0);
    return static_cast<uint32_t>(pixel * 3);
}

// Always relative to the position, whatever the origin.
void ReaderSeek(void* context, uint16_t, int32_t offset, qllStatus* status)
{
    auto* c = static_cast<BmpReaderContext*>(context);
    // The offset counts from ReaderTell's rounded position, so within a pixel even an offset of 0
    // moves to the next whole pixel.
    const int64_t position = int64_t(ReaderTell(context, status)) + offset;
    if (*status != 0)
        return;
    if (position < 0) {
        *status = 96;
        return;
    }
    const uint64_t rowBytes = uint64_t(static_cast<uint32_t>(c->header.width)) * 3;
    // Only the position changes; ReaderRead notices a different row through loadedRow. With a
    // width of 100, position 605 becomes row 2, column 1, sample 2. A position past the end is
    // accepted, and reads there deliver nothing.
    c->row = static_cast<uint32_t>(position / rowBytes);
    const uint64_t within = position % rowBytes;
    c->column = static_cast<uint32_t>(within / 3);
    c->sample = static_cast<uint32_t>(within % 3);
}

void ReaderClose(void* context, qllStatus* status)
{
    auto* c = static_cast<BmpReaderContext*>(context);
    *status = 0;
    if (c == nullptr || c->source == nullptr || c->source->close == nullptr) {
        *status = kStageNoContext;
        return;
    }
    c->source->close(c->source->context, status);
}

// Reads the headers, the palette and the masks; the source is left where it was found.
int32_t ReadLayout(BmpReaderContext* c)
{
    qllStream* s = c->source;
    if (s->open == nullptr || s->close == nullptr || s->read == nullptr || s->seek == nullptr || s->tell == nullptr)
        return 98;
    qllStatus status = 0;
    s->open(s->context, QLL_OPEN_READ, &status);
    if (status != 0)
        return status;
    c->base = s->tell(s->context, &status);
    uint8_t bytes[kBmpHeaderLength];
    int32_t result = status != 0 ? status : qlStreamReadExact(s, bytes, sizeof bytes);
    qlDevBmpHeader& h = c->header;
    if (result == 0 && !qlDevParseBmpHeader(bytes, &h))
        result = 7;
    const uint32_t bits = h.bitsPerPixel;
    if (result == 0) {
        const bool depthKnown = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        const bool fieldsFit = h.compression == kCompressionNone ||
                               (h.compression == kCompressionBitFields && (bits == 16 || bits == 32));
        // Run-length files would be read as if raw; refuse them rather than give garbage.
        if (h.infoSize < kBmpInfoHeaderLength || !depthKnown || !fieldsFit)
            result = 7;
    }
    if (result == 0) {
        // Widened before negating, since the lowest 32-bit height has no positive counterpart in
        // 32 bits.
        const int64_t height = h.height < 0 ? -int64_t(h.height) : h.height;
        c->storedRowLength = h.width > 0 ? qlDevBmpStoredRowLength(static_cast<uint32_t>(h.width), bits) : 0;
        // These limits let later code narrow without checks: sides fit the description's 16-bit
        // fields, rowBytes in ReaderSeek is never 0, and the data offset plus all rows stays
        // within a signed 32-bit seek.
        if (h.width <= 0 || uint32_t(h.width) > kLargestSide || height == 0 || height > kLargestSide ||
            c->storedRowLength == 0 || h.dataOffset < kBmpHeaderLength ||
            uint64_t(c->storedRowLength) * height + h.dataOffset > 0x7FFFFFFFu)
            result = 96;
        c->height = static_cast<uint32_t>(height);
        c->topDown = h.height < 0;
    }
    const auto seekTo = [s](uint32_t at) {
        qllStatus st = 0;
        s->seek(s->context, QLL_SEEK_START, static_cast<int32_t>(at), &st);
        return st;
    };
    if (result == 0 && bits <= 8) {
        // A count of 0 means a full table, and a larger count than the depth allows is ignored, so
        // the read can't overrun palette. Entries a short table leaves out stay zero from the
        // creator's memset and show as black.
        uint32_t entries = 1u << bits;
        if (h.coloursUsed != 0 && h.coloursUsed < entries)
            entries = h.coloursUsed;
        // The palette follows the info header at its stated size, which may exceed 40 bytes.
        result = seekTo(c->base + kBmpFileHeaderLength + h.infoSize);
        if (result == 0)
            result = qlStreamReadExact(s, c->palette, entries * 4);
    }
    if (result == 0 && (bits == 16 || bits == 32)) {
        // Without bit fields, 16-bit pixels are five bits a channel and 32-bit pixels eight, red
        // highest.
        uint32_t masks[3] = {0x7C00, 0x3E0, 0x1F};
        if (bits == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
        }
        uint8_t m[12];
        if (h.compression == kCompressionBitFields) {
            // The masks start at byte 54, whether they follow a 40-byte info header or are part of
            // a longer one.
            result = seekTo(c->base + kBmpHeaderLength);
            if (result == 0)
                result = qlStreamReadExact(s, m, sizeof m);
            for (int k = 0; k < 3 && result == 0; ++k)
                masks[k] = qlLoadLE32(m + 4 * k);
        }
        for (int k = 0; k < 3; ++k)
            c->channel[k] = MaskFor(masks[k]);
    }
    const int32_t back = seekTo(c->base);
    qllStatus closed = 0;
    s->close(s->context, &closed);
    // The earliest failure is the answer; errors from seeking back or closing count only if the
    // layout was good.
    return result != 0 ? result : back != 0 ? back : closed;
}

}  // namespace

// The source must outlive the stage, which keeps the pointer and reads through it. On failure the
// result is null, the source isn't freed, and status tells why: 98 for no source, 3 for no memory,
// otherwise ReadLayout's answer.
qllStream* qlDevCreateBmpReaderStage(qllStream* source, qlBaseViewProperties* description, int32_t* status)
{
    int32_t ignored = 0;
    if (status == nullptr)
        status = &ignored;
    *status = 0;
    if (source == nullptr) {
        *status = 98;
        return nullptr;
    }
    auto* c = static_cast<BmpReaderContext*>(qlAllocMem(sizeof(BmpReaderContext)));
    if (c == nullptr) {
        *status = 3;
        return nullptr;
    }
    // ReadLayout relies on this zeroing for unread palette entries and for the header when its
    // read fails.
    std::memset(c, 0, sizeof *c);
    c->source = source;
    c->loadedRow = -1;
    if ((*status = ReadLayout(c)) != 0) {
        qlFreeMem(c);
        return nullptr;
    }
    c->line = static_cast<uint8_t*>(qlAllocMem(c->storedRowLength + 4));
    qllStream* stage = c->line != nullptr ? qlDevNewStageRecord(c, nullptr) : nullptr;
    // Covers a failed row buffer as well as a failed stage record.
    if (stage == nullptr) {
        qlFreeMem(c->line);
        qlFreeMem(c);
        *status = 3;
        return nullptr;
    }
    stage->progressMode = QLL_PROGRESS_NONE;
    stage->open = ReaderOpen;
    stage->close = ReaderClose;
    stage->read = ReaderRead;
    // Writing does nothing and reports success.
    stage->write = [](void*, const void*, uint32_t*, qllStatus* s) { *s = 0; };
    stage->seek = ReaderSeek;
    stage->tell = ReaderTell;
    stage->progress = nullptr;
    if (description != nullptr) {
        const qlDevBmpHeader& h = c->header;
        constexpr double kInchesPerMetre = 39.37007874015748;
        // The description tells of the file as stored, with its own row order and depth, not of
        // the RGB rows that reads deliver.
        description->imageKind = c->topDown ? 14 : 13;
        description->bitsPerSample = static_cast<uint8_t>(h.bitsPerPixel);
        description->bitsPerPixel = static_cast<uint8_t>(h.bitsPerPixel);
        description->isColour = h.bitsPerPixel != 1;
        description->width = static_cast<uint16_t>(h.width);
        description->height = static_cast<uint16_t>(c->height);
        // Pixels per metre become whole dots per inch: 2835 / 39.37 is 72.009, kept as 72.
        // Clamping first keeps negative or huge values within what 16 bits hold.
        description->xResolution = static_cast<uint16_t>(std::clamp(h.xPixelsPerMetre / kInchesPerMetre, 0.0, 65535.0));
        description->yResolution = static_cast<uint16_t>(std::clamp(h.yPixelsPerMetre / kInchesPerMetre, 0.0, 65535.0));
    }
    return stage;
}

bool qlDevIsBmpReaderStage(const qllStream* stage)
{
    // ReaderOpen is local to this source, so its address marks the stages made here. Replacing a
    // stage's open would make it unrecognisable.
    return stage != nullptr && stage->open == ReaderOpen;
}

int32_t qlDevDisposeBmpReaderStage(qllStream* stage)
{
    return DisposeWithRow<BmpReaderContext, &BmpReaderContext::line>(stage);
}

}  // namespace devlib
