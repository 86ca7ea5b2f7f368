#include "image/PictFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "bytes/ByteBuffer.h"
#include "image/DecodeLimit.h"
#include "image/PackBits.h"

namespace platform {

namespace {

constexpr size_t kFileHeader = 512;
constexpr uint32_t kFixed72 = 0x00480000;  // 72 dots an inch as a 16.16 fixed value
constexpr int kDitherCopy = 64;

enum Opcode : uint16_t {
    kNop = 0x0000, kClip = 0x0001, kVersion = 0x0011, kDefHilite = 0x001E,
    kBitsRect = 0x0090, kBitsRgn = 0x0091, kPackBitsRect = 0x0098, kPackBitsRgn = 0x0099,
    kDirectBitsRect = 0x009A, kDirectBitsRgn = 0x009B, kShortComment = 0x00A0,
    kLongComment = 0x00A1, kEndPic = 0x00FF, kHeaderOp = 0x0C00,
};

bool VersionTwoAt(const uint8_t* data, size_t size, size_t at)
{
    return size >= at + 14 && data[at + 10] == 0x00 && data[at + 11] == 0x11 &&
           data[at + 12] == 0x02 && data[at + 13] == 0xFF;
}

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

Rect ReadRect(ByteReader& in)
{
    Rect r;
    r.top = int16_t(in.BE16());
    r.left = int16_t(in.BE16());
    r.bottom = int16_t(in.BE16());
    r.right = int16_t(in.BE16());
    return r;
}

ImageStatus Bad(const char* reason) { return ImageStatus::Fail(ImageCode::Damaged, reason); }

// Data lengths of the opcodes that carry nothing we draw, by the picture format's own
// ranges; 0 for none, -1 for a 16-bit length in front, -2 for a 32-bit one, -3 for a
// region or polygon (whose first word is its own size), -9 for opcodes we cannot skip.
int SkipKind(uint16_t op)
{
    struct Range {
        uint16_t first, last;
        int kind;
    };
    static const Range kRanges[] = {
        {0x0000, 0x0000, 0},  {0x0001, 0x0001, -3}, {0x0002, 0x0002, 8},  {0x0003, 0x0003, 2},
        {0x0004, 0x0004, 1},  {0x0005, 0x0005, 2},  {0x0006, 0x0006, 4},  {0x0007, 0x0007, 4},
        {0x0008, 0x0008, 2},  {0x0009, 0x000A, 8},  {0x000B, 0x000C, 4},  {0x000D, 0x000D, 2},
        {0x000E, 0x000F, 4},  {0x0010, 0x0010, 8},  {0x0011, 0x0011, 2},  {0x0012, 0x0014, -9},
        {0x0015, 0x0016, 2},  {0x0017, 0x0019, 0},  {0x001A, 0x001B, 6},  {0x001C, 0x001C, 0},
        {0x001D, 0x001D, 6},  {0x001E, 0x001E, 0},  {0x001F, 0x001F, 6},  {0x0020, 0x0020, 8},
        {0x0021, 0x0021, 4},  {0x0022, 0x0022, 6},  {0x0023, 0x0023, 2},  {0x0024, 0x0027, -1},
        {0x0028, 0x002B, -9}, {0x002C, 0x002F, -1}, {0x0030, 0x0037, 8},  {0x0038, 0x003F, 0},
        {0x0040, 0x0047, 8},  {0x0048, 0x004F, 0},  {0x0050, 0x0057, 8},  {0x0058, 0x005F, 0},
        {0x0060, 0x0067, 12}, {0x0068, 0x006F, 4},  {0x0070, 0x0077, -3}, {0x0078, 0x007F, 0},
        {0x0080, 0x0087, -3}, {0x0088, 0x008F, 0},  {0x0092, 0x0097, -1}, {0x009C, 0x009F, -1},
        {0x00A0, 0x00A0, 2},  {0x00A2, 0x00AF, -1}, {0x00B0, 0x00CF, 0},  {0x00D0, 0x00FE, -2},
        {0x8000, 0x80FF, 0},  {0x8100, 0xFFFF, -2},
    };
    for (const Range& r : kRanges)
        if (op >= r.first && op <= r.last)
            return r.kind;
    if (op >= 0x0100 && op <= 0x7FFF)
        return (op >> 8) * 2;
    return -9;
}

bool SkipOpcode(ByteReader& in, uint16_t op)
{
    if (op == kLongComment) {
        in.Skip(2);
        return in.Skip(in.BE16());
    }
    if (op == 0x0C00)
        return in.Skip(24);
    switch (int kind = SkipKind(op)) {
    case -1: return in.Skip(in.BE16());
    case -2: return in.Skip(in.BE32());
    case -3: {
        uint16_t size = in.BE16();
        return size >= 2 && in.Skip(size - 2u);
    }
    case -9: return false;
    default: return in.Skip(size_t(kind));
    }
}

struct PixMap {
    bool direct = false;  // a direct-colour pixel map (no colour table)
    bool isPixMap = true; // false for a plain one-bit bitmap
    int rowBytes = 0;
    Rect bounds;
    int packType = 0;
    int pixelSize = 1;
    int cmpCount = 1;
    int cmpSize = 1;
    std::vector<std::array<uint8_t, 3>> table;  // blue, green, red by pixel value
};

ImageStatus ReadPixMap(ByteReader& in, bool direct, PixMap& pm)
{
    pm.direct = direct;
    if (direct)
        in.Skip(4);  // the base address, always 0xFF there
    uint16_t rowBytes = in.BE16();
    pm.isPixMap = (rowBytes & 0x8000) != 0;
    pm.rowBytes = rowBytes & 0x3FFF;
    pm.bounds = ReadRect(in);
    if (pm.isPixMap) {
        in.Skip(2);  // version
        pm.packType = in.BE16();
        in.Skip(4 + 8);  // pack size, resolutions
        in.Skip(2);      // pixel type
        pm.pixelSize = in.BE16();
        pm.cmpCount = in.BE16();
        pm.cmpSize = in.BE16();
        in.Skip(12);  // plane bytes, table handle, reserved
    } else if (direct) {
        return Bad("has a direct-bits opcode without a pixel map");
    }
    if (!in.ok())
        return Bad("is truncated in a pixel map");
    if (pm.bounds.width() <= 0 || pm.bounds.height() <= 0)
        return Bad("has a pixel map without a usable size");
    bool known = direct ? (pm.pixelSize == 16 || pm.pixelSize == 32)
                        : (pm.pixelSize == 1 || pm.pixelSize == 2 || pm.pixelSize == 4 || pm.pixelSize == 8);
    if (!known)
        return ImageStatus::Fail(ImageCode::Unsupported, "has a pixel depth that is not read");
    if (uint64_t(pm.rowBytes) * 8 < uint64_t(pm.bounds.width()) * pm.pixelSize)
        return Bad("has rows shorter than their pixels");
    if (!direct && pm.isPixMap) {
        in.Skip(4);  // seed
        const bool byPosition = (in.BE16() & 0x8000) != 0;
        unsigned count = unsigned(in.BE16()) + 1;
        if (!in.ok() || count > 256 || !in.Has(size_t(count) * 8))
            return Bad("is truncated in a colour table");
        pm.table.assign(size_t(1) << pm.pixelSize, {0, 0, 0});
        for (unsigned i = 0; i < count; ++i) {
            unsigned value = in.BE16();
            auto eight = [](unsigned v) { return uint8_t((v * 255 + 32767) / 65535); };
            uint8_t red = eight(in.BE16()), green = eight(in.BE16()), blue = eight(in.BE16());
            // Entries name their pixel value unless the table says they stand in order.
            unsigned index = byPosition ? i : value;
            if (index < pm.table.size())
                pm.table[index] = {blue, green, red};
        }
    } else if (!pm.isPixMap) {
        pm.table = {{255, 255, 255}, {0, 0, 0}};
    }
    return ImageStatus::Ok();
}

// How the rows of a pixel map are stored, decided once from its fields.
enum class RowLayout { Indexed, Words16, Argb, Rgb, Planes };

struct RowPlan {
    RowLayout layout = RowLayout::Indexed;
    size_t bytes = 0;     // one row, unpacked
    bool packed = false;  // preceded by a byte count and packed
    bool words = false;   // packed in 16-bit units
};

RowPlan PlanRows(const PixMap& pm, bool packedOpcode)
{
    const size_t rowBytes = size_t(pm.rowBytes), width = size_t(pm.bounds.width());
    // Rows shorter than 8 bytes are never packed.
    const bool small = pm.rowBytes < 8;
    if (!pm.direct)
        return {RowLayout::Indexed, rowBytes, packedOpcode && !small, false};
    if (pm.pixelSize == 16) {
        bool packed = !small && pm.packType != 1;
        return {RowLayout::Words16, rowBytes, packed, packed};
    }
    if (small || pm.packType == 1)
        return {RowLayout::Argb, rowBytes, false, false};
    if (pm.packType == 2)
        return {RowLayout::Rgb, width * 3, false, false};
    return {RowLayout::Planes, width * size_t(pm.cmpCount), true, false};
}

ImageStatus ReadRow(ByteReader& in, const PixMap& pm, const RowPlan& plan, std::vector<uint8_t>& row)
{
    row.assign(plan.bytes, 0);
    if (!plan.packed)
        return in.Read(row.data(), row.size()) ? ImageStatus::Ok() : Bad("is truncated in its pixels");
    size_t count = pm.rowBytes > 250 ? in.BE16() : in.U8();
    if (!in.Has(count))
        return Bad("is truncated in its pixels");
    bool sound = plan.words ? UnpackBits16(in.here(), count, row.data(), row.size())
                            : UnpackBits(in.here(), count, row.data(), row.size());
    in.Skip(count);
    return sound ? ImageStatus::Ok() : Bad("has pixel rows whose packing is not sound");
}

void PixelAt(const PixMap& pm, const RowPlan& plan, const std::vector<uint8_t>& row, size_t x,
             uint8_t bgr[3])
{
    const size_t width = size_t(pm.bounds.width());
    switch (plan.layout) {
    case RowLayout::Indexed: {
        unsigned bits = unsigned(pm.pixelSize), perByte = 8u / bits;
        unsigned byte = row[x / perByte];
        unsigned shift = 8u - bits * (unsigned(x % perByte) + 1);
        std::memcpy(bgr, pm.table[(byte >> shift) & ((1u << bits) - 1)].data(), 3);
        return;
    }
    case RowLayout::Words16: {
        unsigned p = unsigned(row[2 * x]) << 8 | row[2 * x + 1];
        auto five = [](unsigned v) { return uint8_t((v << 3) | (v >> 2)); };
        bgr[0] = five(p & 31), bgr[1] = five((p >> 5) & 31), bgr[2] = five((p >> 10) & 31);
        return;
    }
    case RowLayout::Argb: {
        const uint8_t* p = &row[4 * x];  // pad or alpha, red, green, blue
        bgr[0] = p[3], bgr[1] = p[2], bgr[2] = p[1];
        return;
    }
    case RowLayout::Rgb: {
        const uint8_t* p = &row[3 * x];
        bgr[0] = p[2], bgr[1] = p[1], bgr[2] = p[0];
        return;
    }
    case RowLayout::Planes: {
        // One plane a component, alpha first when there are four.
        size_t first = pm.cmpCount >= 4 ? 1 : 0;
        bgr[2] = row[(first + 0) * width + x];
        bgr[1] = row[(first + 1) * width + x];
        bgr[0] = row[(first + 2) * width + x];
        return;
    }
    }
}

struct Canvas {
    Rect frame;
    RgbImage* image;
    uint64_t fileBytes;
    bool drawn = false;
    bool depthKnown = false;
};

// Pixel maps cover a picture's paper with at most this many pixels a byte of the file: 1-bit
// rows packed at their best (a 2-byte run of 128 bytes of eight pixels each).
constexpr uint64_t kMostPixelsPerByte = 8 * 64;

ImageStatus DrawPixels(ByteReader& in, uint16_t op, Canvas& canvas, ImageFile& out)
{
    const bool direct = op == kDirectBitsRect || op == kDirectBitsRgn;
    const bool packed = op != kBitsRect && op != kBitsRgn;
    PixMap pm;
    if (ImageStatus read = ReadPixMap(in, direct, pm); !read.ok())
        return read;
    Rect src = ReadRect(in), dst = ReadRect(in);
    in.Skip(2);  // transfer mode
    if (op == kBitsRgn || op == kPackBitsRgn || op == kDirectBitsRgn) {
        uint16_t size = in.BE16();
        if (size < 2 || !in.Skip(size - 2u))
            return Bad("is truncated in a mask region");
    }
    if (!in.ok())
        return Bad("is truncated in a pixel opcode");
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
        return Bad("has a pixel opcode without a usable rectangle");

    const int width = pm.bounds.width(), height = pm.bounds.height();
    const RowPlan plan = PlanRows(pm, packed);
    // Every row takes some bytes of the file, so a map larger than the data could hold is
    // refused before its pixels are allocated.
    const uint64_t leastPerRow = plan.packed ? (plan.bytes + 127) / 128 * 2 : plan.bytes;
    if (uint64_t(height) * std::max<uint64_t>(leastPerRow, 1) > in.remaining())
        return Bad("is truncated: its pixel map is larger than its data");
    // The map and, at the first map, the picture's paper are made together. A frame larger than
    // the file's pixel maps could cover at their tightest is a few bytes declaring gigabytes.
    const uint64_t paperPixels = uint64_t(canvas.frame.width()) * canvas.frame.height();
    if (canvas.image->empty() && paperPixels > (canvas.fileBytes + 1) * kMostPixelsPerByte)
        return ImageStatus::Fail(ImageCode::Damaged, "is truncated: its pixel data are too short for its " + std::to_string(canvas.frame.width()) +
                   " x " + std::to_string(canvas.frame.height()) + " frame");
    const uint64_t paperBytes = canvas.image->empty() ? paperPixels * 3 : 0;
    if (ImageStatus fits = CheckDecodedSize(uint64_t(width), uint64_t(height), 3, paperBytes); !fits.ok())
        return fits;
    std::vector<uint8_t> row;
    RgbImage pixels;
    try {
        pixels.Resize(width, height);
    } catch (const std::bad_alloc&) {
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    if (plan.layout == RowLayout::Planes && (pm.cmpCount < 3 || pm.cmpCount > 4))
        return ImageStatus::Fail(ImageCode::Unsupported, "has a component count that is not read");
    if (plan.layout == RowLayout::Argb && plan.bytes < size_t(width) * 4)
        return Bad("has rows shorter than their pixels");
    for (int y = 0; y < height; ++y) {
        if (ImageStatus got = ReadRow(in, pm, plan, row); !got.ok())
            return got;
        for (int x = 0; x < width; ++x)
            PixelAt(pm, plan, row, size_t(x), pixels.pixel(x, y));
    }
    if ((in.position() & 1) != 0)
        in.Skip(1);  // opcodes start on even offsets

    // The source rectangle of the map lands on the destination rectangle of the picture,
    // scaled to it when the two differ.
    RgbImage& to = *canvas.image;
    if (to.empty()) {
        try {
            to.Resize(canvas.frame.width(), canvas.frame.height());
        } catch (const std::bad_alloc&) {
            return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
        }
        std::fill(to.bgr.begin(), to.bgr.end(), uint8_t(255));  // white paper
    }
    for (int dy = std::max(dst.top, canvas.frame.top); dy < std::min(dst.bottom, canvas.frame.bottom); ++dy) {
        int sy = src.top + int(int64_t(dy - dst.top) * src.height() / dst.height()) - pm.bounds.top;
        if (sy < 0 || sy >= height)
            continue;
        for (int dx = std::max(dst.left, canvas.frame.left); dx < std::min(dst.right, canvas.frame.right); ++dx) {
            int sx = src.left + int(int64_t(dx - dst.left) * src.width() / dst.width()) - pm.bounds.left;
            if (sx < 0 || sx >= width)
                continue;
            std::memcpy(to.pixel(dx - canvas.frame.left, dy - canvas.frame.top), pixels.pixel(sx, sy), 3);
        }
    }
    canvas.drawn = true;
    if (!canvas.depthKnown) {
        canvas.depthKnown = true;
        SourceDepth& d = out.depth;
        d.palette = !direct;
        d.bitsPerPixel = pm.pixelSize;
        d.alpha = direct && pm.cmpCount == 4;
        d.samplesPerPixel = direct ? pm.cmpCount : 1;
        d.bitsPerSample = direct ? pm.cmpSize : pm.pixelSize;
    }
    return ImageStatus::Ok();
}

}  // namespace

bool LooksLikePict(const uint8_t* data, size_t size)
{
    return VersionTwoAt(data, size, kFileHeader) || VersionTwoAt(data, size, 0);
}

ImageStatus DecodePict(const uint8_t* data, size_t size, ImageFile& out)
{
    size_t start = VersionTwoAt(data, size, kFileHeader) ? kFileHeader : 0;
    if (!VersionTwoAt(data, size, start))
        return ImageStatus::Fail(ImageCode::Unsupported, "is not a version-2 picture");
    ByteReader in(data + start, size - start);
    in.Skip(2);  // the picture size's low word: meaningless for large pictures
    Rect frame = ReadRect(in);
    in.Skip(4);  // version opcode and version
    if (frame.width() <= 0 || frame.height() <= 0)
        return Bad("has no usable picture frame");
    // The paper is made only when a pixel map is drawn on it, so that a picture that
    // holds none, or a truncated one, fails without taking its frame's memory.
    if (ImageStatus fits = CheckDecodedSize(uint64_t(frame.width()), uint64_t(frame.height())); !fits.ok())
        return fits;
    out.pixels = RgbImage();
    out.format = ImageFormat::Pict;
    out.orientation = 1;
    out.depth = SourceDepth{};
    Canvas canvas{frame, &out.pixels, uint64_t(size)};
    for (;;) {
        uint16_t op = in.BE16();
        if (!in.ok())
            return Bad("is truncated: the picture has no end");
        if (op == kEndPic)
            break;
        if (op == kBitsRect || op == kBitsRgn || op == kPackBitsRect || op == kPackBitsRgn ||
            op == kDirectBitsRect || op == kDirectBitsRgn) {
            if (ImageStatus drawn = DrawPixels(in, op, canvas, out); !drawn.ok())
                return drawn;
        } else if (!SkipOpcode(in, op)) {
            return in.ok() ? ImageStatus::Fail(ImageCode::Unsupported, "holds drawing that is not read")
                           : Bad("is truncated in an opcode");
        }
    }
    if (!canvas.drawn)
        return ImageStatus::Fail(ImageCode::Unsupported, "holds no pixel image");
    return ImageStatus::Ok();
}

ImageStatus EncodePicture(const RgbImage& image, std::vector<uint8_t>& out)
{
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    if (ImageStatus limits = CheckFormatLimits(ImageFormat::Pict, image.width, image.height);
        !limits.ok())
        return limits;
    const int W = image.width, H = image.height;
    const int rowBytes = W * 4;
    ByteWriter w;
    w.BE16(0);  // picture size, patched below
    auto rect = [&](int top, int left, int bottom, int right) {
        w.BE16(uint32_t(top)), w.BE16(uint32_t(left)), w.BE16(uint32_t(bottom)), w.BE16(uint32_t(right));
    };
    rect(0, 0, H, W);
    w.BE16(kVersion), w.BE16(0x02FF);
    w.BE16(kHeaderOp);
    w.BE16(0xFFFE), w.BE16(0);  // extended version-2 header
    w.BE32(kFixed72), w.BE32(kFixed72);
    rect(0, 0, H, W);
    w.BE32(0);
    w.BE16(kDefHilite);
    w.BE16(kClip), w.BE16(10);
    rect(0, 0, H, W);

    // The world is copied onto itself in dither-copy mode, which records one
    // direct-bits opcode of the world's 32-bit pixels.
    w.BE16(kDirectBitsRect);
    w.BE32(0x000000FF);
    w.BE16(uint32_t(rowBytes) | 0x8000);
    rect(0, 0, H, W);
    w.BE16(0);     // pixel map version
    w.BE16(4);     // components packed in planes per row
    w.BE32(0);     // pack size
    w.BE32(kFixed72), w.BE32(kFixed72);
    w.BE16(16);    // direct RGB pixels
    w.BE16(32);    // pixel size
    w.BE16(3);     // components
    w.BE16(8);     // component size
    w.BE32(0), w.BE32(0), w.BE32(0);  // plane bytes, colour table, reserved
    rect(0, 0, H, W);
    rect(0, 0, H, W);
    w.BE16(kDitherCopy);

    std::vector<uint8_t> planes(size_t(W) * 3), packed;
    for (int y = 0; y < H; ++y) {
        const uint8_t* p = image.row(y);
        if (rowBytes < 8) {
            // Rows this short are stored as they are in memory.
            for (int x = 0; x < W; ++x)
                w.U8(0), w.U8(p[3 * x + 2]), w.U8(p[3 * x + 1]), w.U8(p[3 * x]);
            continue;
        }
        for (int x = 0; x < W; ++x) {
            planes[size_t(x)] = p[3 * x + 2];
            planes[size_t(W) + x] = p[3 * x + 1];
            planes[size_t(2 * W) + x] = p[3 * x];
        }
        PackBits(planes.data(), planes.size(), packed);
        if (rowBytes > 250)
            w.BE16(uint32_t(packed.size()));
        else
            w.U8(uint32_t(packed.size()));
        w.Append(packed);
    }
    if (w.size() & 1)
        w.U8(0);
    w.BE16(kEndPic);
    w.PatchBE16(0, uint32_t(w.size() & 0xFFFF));
    out = std::move(w.bytes());
    return ImageStatus::Ok();
}

ImageStatus EncodePict(const RgbImage& image, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> picture;
    if (ImageStatus made = EncodePicture(image, picture); !made.ok())
        return made;
    out.assign(kFileHeader, 0);
    out.insert(out.end(), picture.begin(), picture.end());
    return ImageStatus::Ok();
}

}  // namespace platform
