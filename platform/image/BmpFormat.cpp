/*
 * Decodes BMP files and bare DIBs of 1 to 32 bits a pixel into top-down rows of blue, green and
 * red, and writes 24-bit bottom-up files. DecodeBmp and DecodePackedDib differ in how the pixels
 * are found and both end in Decode, which reads the header, then the palette, then the pixels,
 * each step resting on the one before. Sizes are checked against the data and the decode limit
 * before pixel memory is taken, and the pixel loops rely on that. EncodeBmp and WriteBmp share
 * EncodeBmpHead and the same row layout, one filling a vector, the other an open stream.
 */
#include "image/BmpFormat.h"

#include <array>
#include <bit>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "bytes/ByteBuffer.h"
#include "bytes/qlBmpHeader.h"
#include "image/DecodeLimit.h"
#include "bytes/qlByteOrder.h"

namespace platform {

namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr uint32_t kHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};

// One colour's place in a pixel, scaled to 0 to 255 with rounding. Mask 0x7C00 gives shift 10 and
// max 31, so a stored 16 becomes (16 * 255 + 15) / 31 = 132.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // A zero mask has 32 trailing zeros, and shifting by 32 is undefined; max stays 0 instead
        // and Of gives 0.
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uint8_t Of(uint32_t pixel) const
    {
        // The product needs 64 bits, since a mask may cover the whole pixel.
        return max ? uint8_t((uint64_t((pixel & mask) >> shift) * 255u + max / 2) / max) : 0;
    }
};

struct DibHeader {
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;  // height < 0: rows from the top
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    size_t tableAt = 0;      // where the colour table starts, from the info header
    int tableEntryBytes = 4;
};

ImageStatus Bad(const char* reason) { return ImageStatus::Fail(ImageCode::Damaged, reason); }
ImageStatus Unsupported(const char* reason) { return ImageStatus::Fail(ImageCode::Unsupported, reason); }

ImageStatus ParseHeader(ByteReader& in, DibHeader& h)
{
    h.headerSize = in.LE32();
    bool known = false;
    for (uint32_t size : kHeaderSizes)
        known = known || size == h.headerSize;
    if (!in.ok() || !known)
        return Bad("is not a BMP file with a known header");
    // The size field itself, four bytes, is already read.
    if (!in.Has(h.headerSize - 4))
        return Bad("is truncated in its header");
    uint32_t planes;
    // The 12-byte header has 16-bit sizes, no compression or colour count, and palette entries of
    // three bytes; the fields it lacks keep their defaults.
    if (h.headerSize == 12) {
        h.width = in.LE16();
        h.height = int16_t(in.LE16());
        planes = in.LE16();
        h.bitCount = in.LE16();
        h.tableEntryBytes = 3;
    } else {
        h.width = int32_t(in.LE32());
        h.height = int32_t(in.LE32());
        planes = in.LE16();
        h.bitCount = in.LE16();
        h.compression = in.LE32();
        in.Skip(12);  // image size and resolutions: nothing relies on them
        h.colorsUsed = in.LE32();
        in.Skip(4);
        if (h.headerSize >= 52)
            for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i)
                h.masks[i] = in.LE32();
    }
    h.tableAt = h.headerSize;
    // With a 40-byte header the masks follow it, so the colour table moves back by 12 or 16 bytes,
    // to offset 52 or 56.
    if (h.headerSize == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        int count = h.compression == kAlphaBitFields ? 4 : 3;
        in.Seek(40);
        for (int i = 0; i < count; ++i)
            h.masks[i] = in.LE32();
        h.tableAt += 4 * count;
    }
    // Covers the masks too, which after a 40-byte header lie beyond the bytes checked above.
    if (!in.ok())
        return Bad("is truncated in its header");
    if (planes != 1)
        return Bad("has a header that is not sound (planes)");
    // A height of -2^31 would mean 2^31 rows, one more than the int used for the picture's rows
    // can hold.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return Bad("has no usable image size");
    uint64_t rows = uint64_t(h.height < 0 ? -h.height : h.height);
    if (uint64_t(h.width) * rows > kMaxImagePixels)
        return CheckDecodedSize(uint64_t(h.width), rows);
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Bad("has a header that is not sound (bits a pixel)");
    }
    bool fits = false;
    switch (h.compression) {
    case kRgb: fits = true; break;
    // Run-length data are accepted bottom-up only, the order in which DecodeRle fills its plane.
    case kRle8: fits = h.bitCount == 8 && h.height > 0; break;
    case kRle4: fits = h.bitCount == 4 && h.height > 0; break;
    case kBitFields:
    case kAlphaBitFields: fits = h.bitCount == 16 || h.bitCount == 32; break;
    default: return Unsupported("is a compressed BMP kind that is not read");
    }
    if (!fits)
        return Bad("has a compression that does not fit its bits a pixel");
    // Without bit fields the layout is fixed, so masks found in a longer header are overwritten,
    // alpha included.
    if (h.compression == kRgb || h.headerSize == 12) {
        if (h.bitCount == 16) {
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F, h.masks[3] = 0;
        } else if (h.bitCount == 32 || h.bitCount == 24) {
            h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF, h.masks[3] = 0;
        }
    }
    return ImageStatus::Ok();
}

using Palette = std::array<std::array<uint8_t, 3>, 256>;  // blue, green, red

ImageStatus ReadPalette(const uint8_t* dib, size_t size, const DibHeader& h, Palette& palette)
{
    palette = {};  // indexes beyond the table are black rather than a read past it
    if (h.bitCount > 8)
        return ImageStatus::Ok();
    uint32_t most = 1u << h.bitCount;
    // Zero stands for a full table: 16 entries at 4 bits.
    uint32_t count = h.colorsUsed ? h.colorsUsed : most;
    // Also keeps the loop below inside the palette's 256 entries.
    if (count > most)
        return Bad("has more colours than its bits a pixel allow");
    ByteReader in(dib, size);
    if (!in.Seek(h.tableAt) || !in.Has(size_t(count) * h.tableEntryBytes))
        return Bad("is truncated in its colour table");
    for (uint32_t i = 0; i < count; ++i) {
        in.Read(palette[i].data(), 3);
        in.Skip(size_t(h.tableEntryBytes) - 3);
    }
    return ImageStatus::Ok();
}

// Run-length coded indexes into a bottom-up index plane; unset pixels stay index 0.
// Without a plane it only checks that the runs are whole, which costs no memory.
ImageStatus DecodeRle(const DibHeader& h, ByteReader in, std::vector<uint8_t>* indexes)
{
    const int64_t W = h.width, H = h.height;
    const bool four = h.compression == kRle4;
    int64_t x = 0, y = 0;
    // Pixels outside the picture are dropped but still move x, so an overlong run neither writes
    // out of bounds nor wraps into the next row.
    auto put = [&](uint8_t index) {
        if (indexes && x < W && y < H)
            (*indexes)[size_t(y * W + x)] = index;
        ++x;
    };
    // Each turn takes at least two bytes, so the loop ends with the data even if y never reaches
    // H.
    while (y < H) {
        uint8_t count = in.U8(), value = in.U8();
        if (!in.ok())
            return Bad("is truncated in its run-length data");
        if (count) {
            // At 4 bits the two halves of the byte alternate: count 5 with value 0x3A gives 3, 10,
            // 3, 10, 3.
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i & 1 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A skip moves right and on to later rows, never back; the pixels passed over keep
            // index 0.
            x += in.U8();
            y += in.U8();
        } else {
            // Literal pixels are padded to an even byte count: 5 pixels at 4 bits fill 3 bytes and
            // take 4.
            size_t bytes = four ? (value + 1) / 2 : value;
            if (!in.Has(bytes + (bytes & 1)))
                return Bad("is truncated in its run-length data");
            const uint8_t* run = in.here();
            for (int i = 0; i < value; ++i)
                put(four ? uint8_t(i & 1 ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
            in.Skip(bytes + (bytes & 1));
        }
    }
    return ImageStatus::Ok();
}

// Below 8 bits the leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of row[1].
// The caller makes sure that the row is long enough.
uint32_t PixelBits(const uint8_t* row, int64_t x, int bits)
{
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case 8: return row[x];
    case 16: return qlLoadLE16(row + 2 * x);
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    default:
        return qlLoadLE32(row + 4 * x);
    }
}

// pixelsAt counts from the info header, not from the start of the file, and is replaced when
// pixelsFollowTable is set.
ImageStatus Decode(const uint8_t* dib, size_t size, size_t pixelsAt, bool pixelsFollowTable,
                   ImageFile& out)
{
    ByteReader in(dib, size);
    DibHeader h;
    if (ImageStatus parsed = ParseHeader(in, h); !parsed.ok())
        return parsed;
    // Some writers mark 16 and 32-bit files as bit fields and then leave the masks out,
    // the pixels following the header at once: those carry the default layouts.
    if (!pixelsFollowTable && h.headerSize == 40 && pixelsAt < h.tableAt &&
        (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        // ParseHeader has taken pixel bytes for masks here, so both the table's start and the
        // masks are put back.
        h.tableAt = h.headerSize;
        bool sixteen = h.bitCount == 16;
        h.masks[0] = sixteen ? 0x7C00 : 0xFF0000, h.masks[1] = sixteen ? 0x03E0 : 0xFF00;
        h.masks[2] = sixteen ? 0x001F : 0xFF, h.masks[3] = 0;
    }
    Palette palette;
    if (ImageStatus read = ReadPalette(dib, size, h, palette); !read.ok())
        return read;
    if (pixelsFollowTable) {
        // Above 8 bits a colour table may still be present; it is not used, but the pixels lie
        // behind it.
        uint32_t entries = h.bitCount <= 8 ? (h.colorsUsed ? h.colorsUsed : 1u << h.bitCount) : h.colorsUsed;
        pixelsAt = h.tableAt + size_t(entries) * h.tableEntryBytes;
    }
    // Must precede the checks below, where size - pixelsAt would otherwise wrap around.
    if (pixelsAt < h.headerSize || pixelsAt > size)
        return Bad("has a pixel offset outside the file");

    const int64_t W = h.width, H = h.height < 0 ? -h.height : h.height;
    const bool topDown = h.height < 0;
    // Rows fill whole 32-bit words: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
    const uint64_t stride = (uint64_t(W) * h.bitCount + 31) / 32 * 4;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    // What the file's length can tell is checked before any pixel memory is taken. Run-length
    // data code at most 255 pixels in two bytes; a picture larger than its data could code so
    // leaves most of itself to skips and ends, a few bytes declaring gigabytes.
    if (rle && uint64_t(W) * uint64_t(H) > (uint64_t(size - pixelsAt) + 2) * 128)
        return ImageStatus::Fail(ImageCode::Damaged, "is truncated: its run-length data are too short for the " + std::to_string(W) + " x " +
                   std::to_string(H) + " pixels it declares");
    // The first pass has no plane to fill, so broken runs are refused before any allocation.
    if (rle) {
        if (ImageStatus whole = DecodeRle(h, ByteReader(dib + pixelsAt, size - pixelsAt), nullptr); !whole.ok())
            return whole;
    } else if (stride * uint64_t(H) > size - pixelsAt) {
        return Bad("is truncated: its pixels end before the header says");
    }
    // Run-length pictures count four bytes a pixel: three of colour and one in the index plane.
    if (ImageStatus fits = CheckDecodedSize(uint64_t(W), uint64_t(H), rle ? 4 : 3); !fits.ok())
        return fits;
    std::vector<uint8_t> rleIndexes;
    try {
        out.pixels.Resize(int(W), int(H));
        if (rle)
            rleIndexes.assign(size_t(W * H), 0);
    } catch (const std::bad_alloc&) {
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    // The reader is a fresh one over the same bytes that passed the first time, so the result
    // needs no second check.
    if (rle)
        DecodeRle(h, ByteReader(dib + pixelsAt, size - pixelsAt), &rleIndexes);

    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int64_t fileRow = 0; fileRow < H; ++fileRow) {
        int64_t y = topDown ? fileRow : H - 1 - fileRow;
        uint8_t* to = out.pixels.row(int(y));
        // The index plane has no row padding, unlike the file's rows. Both are in stored order,
        // and y does the turning.
        const uint8_t* from = rle ? rleIndexes.data() + fileRow * W : dib + pixelsAt + fileRow * stride;
        for (int64_t x = 0; x < W; ++x, to += 3) {
            if (rle) {
                std::memcpy(to, palette[from[x]].data(), 3);
            } else if (h.bitCount <= 8) {
                std::memcpy(to, palette[PixelBits(from, x, h.bitCount)].data(), 3);
            } else {
                uint32_t p = PixelBits(from, x, h.bitCount);
                // PixelBits puts a 24-bit pixel's first byte lowest, so the default masks find
                // blue there.
                to[0] = blue.Of(p), to[1] = green.Of(p), to[2] = red.Of(p);
            }
        }
    }
    out.format = ImageFormat::Bmp;
    out.orientation = 1;
    bool indexed = h.bitCount <= 8;
    // Alpha is only reported in the depth; the decoded pixels hold three colours.
    bool alpha = !indexed && h.masks[3] != 0;
    out.depth.bitsPerPixel = h.bitCount;
    out.depth.palette = indexed;
    out.depth.alpha = alpha;
    out.depth.samplesPerPixel = indexed ? 1 : alpha ? 4 : 3;
    out.depth.bitsPerSample = indexed ? h.bitCount : h.bitCount == 16 ? 5 : 8;
    return ImageStatus::Ok();
}

}  // namespace

ImageStatus DecodeBmp(const uint8_t* data, size_t size, ImageFile& out)
{
    ByteReader in(data, size);
    if (in.U8() != 'B' || in.U8() != 'M')
        return Bad("is not a BMP file");
    // The file size and reserved fields are passed over, so a wrong size there does no harm.
    in.Skip(8);
    uint32_t pixelsAt = in.LE32();
    if (!in.ok())
        return Bad("is truncated in its header");
    // Together with the 14 bytes just read, this keeps both subtractions below from wrapping.
    if (pixelsAt < 14)
        return Bad("has a pixel offset outside the file");
    return Decode(data + 14, size - 14, pixelsAt - 14, false, out);
}

// There is no file header to give an offset, so Decode works it out from the header and colour
// table.
ImageStatus DecodePackedDib(const uint8_t* data, size_t size, ImageFile& out)
{
    return Decode(data, size, 0, true, out);
}

ImageStatus EncodeBmpHead(int width, int height, uint8_t (&head)[kBmpHeadBytes])
{
    if (width <= 0 || height <= 0)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    // Comes before the file size is narrowed to 32 bits for the header.
    if (ImageStatus limits = CheckFormatLimits(ImageFormat::Bmp, width, height); !limits.ok())
        return limits;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    const size_t fileSize = kBmpHeadBytes + stride * size_t(height);
    qlBmpInfoHeader info;  // no compression, image size, resolutions or colour counts
    info.width = width;
    info.height = height;
    info.bitsPerPixel = 24;
    qlWriteBmpHeaders(uint32_t(fileSize), uint32_t(kBmpHeadBytes), info, head);
    return ImageStatus::Ok();
}

ImageStatus EncodeBmp(const RgbImage& image, std::vector<uint8_t>& out)
{
    // The exact size matters, because the loop below copies whole rows without further checks.
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    uint8_t head[kBmpHeadBytes];
    if (ImageStatus encoded = EncodeBmpHead(image.width, image.height, head); !encoded.ok())
        return encoded;
    const size_t stride = (size_t(image.width) * 3 + 3) / 4 * 4;
    const size_t fileSize = kBmpHeadBytes + stride * size_t(image.height);
    ByteWriter w;
    try {
        // Reserving the whole file makes a lack of memory show here, before anything is appended.
        w.bytes().reserve(fileSize);
    } catch (const std::bad_alloc&) {
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    w.Append(head, sizeof head);
    // The positive height in the header means bottom row first.
    for (int y = image.height - 1; y >= 0; --y) {
        w.Append(image.row(y), size_t(image.width) * 3);
        w.Zeros(stride - size_t(image.width) * 3);
    }
    // Reached only on success, so a failure leaves the caller's vector as it was.
    out = std::move(w.bytes());
    return ImageStatus::Ok();
}

// Writes row by row, without a second copy of the picture. A failure can leave part of the file
// behind, and the stream is neither flushed nor closed here, so the caller must still check its
// fclose.
ImageStatus WriteBmp(const RgbImage& image, std::FILE* file)
{
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    uint8_t head[kBmpHeadBytes];
    if (ImageStatus encoded = EncodeBmpHead(image.width, image.height, head); !encoded.ok())
        return encoded;
    const size_t rowBytes = size_t(image.width) * 3;
    const size_t stride = (rowBytes + 3) / 4 * 4;
    // Padding is at most three bytes. When a row needs none, as at width 4, fwrite returns 0,
    // which equals the count asked for and passes as success.
    const uint8_t padding[3] = {0, 0, 0};
    bool written = std::fwrite(head, 1, sizeof head, file) == sizeof head;
    for (int y = image.height - 1; written && y >= 0; --y)
        written = std::fwrite(image.row(y), 1, rowBytes, file) == rowBytes &&
                  std::fwrite(padding, 1, stride - rowBytes, file) == stride - rowBytes;
    if (!written) {
        ImageStatus failed = ImageStatus::Fail(ImageCode::WriteFailed, "could not be written");
        failed.systemError = errno;
        return failed;
    }
    return ImageStatus::Ok();
}

}  // namespace platform
