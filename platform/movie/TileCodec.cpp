#include "movie/TileCodec.h"

#include <cstring>

#include "bytes/ByteBuffer.h"
#include "image/JpegFormat.h"
#include "movie/AvTileCodec.h"
#include "movie/CinepakEncoder.h"

namespace platform {

namespace {

ImageStatus EncodePhotoJpeg(const RgbImage& tile, uint32_t quality, bool, std::vector<uint8_t>& out)
{
    WriteOptions options;
    options.jpegQuality = JpegQualityFor(quality);
    return EncodeJpeg(tile, options, out);
}

// None: the pixels as they are, red, green and blue a pixel, each row padded to an even
// number of bytes as the platform's pixel rows are.
size_t RawRowBytes(int width) { return (size_t(width) * 3 + 1) & ~size_t(1); }

ImageStatus EncodeRaw(const RgbImage& tile, uint32_t, bool, std::vector<uint8_t>& out)
{
    if (tile.empty())
        return ImageStatus::Fail(ImageCode::Unsupported, "the tile is empty");
    const size_t rowBytes = RawRowBytes(tile.width);
    out.assign(rowBytes * size_t(tile.height), 0);
    for (int y = 0; y < tile.height; ++y) {
        const uint8_t* bgr = tile.row(y);
        uint8_t* rgb = out.data() + rowBytes * size_t(y);
        for (int x = 0; x < tile.width; ++x, bgr += 3, rgb += 3)
            rgb[0] = bgr[2], rgb[1] = bgr[1], rgb[2] = bgr[0];
    }
    return ImageStatus::Ok();
}

ImageStatus DecodeRaw(const std::vector<uint8_t>& data, int width, int height, RgbImage& out)
{
    const size_t rowBytes = RawRowBytes(width);
    if (width <= 0 || height <= 0 || data.size() < rowBytes * size_t(height))
        return ImageStatus::Fail(ImageCode::Damaged, "the tile holds fewer pixels than its size");
    out.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* rgb = data.data() + rowBytes * size_t(y);
        uint8_t* bgr = out.row(y);
        for (int x = 0; x < width; ++x, bgr += 3, rgb += 3)
            bgr[0] = rgb[2], bgr[1] = rgb[1], bgr[2] = rgb[0];
    }
    return ImageStatus::Ok();
}

template <const char* Type>
ImageStatus EncodeAv(const RgbImage& tile, uint32_t, bool grey, std::vector<uint8_t>& out)
{
    return AvEncodeTile(Type, tile, grey, out);
}

template <const char* Type>
ImageStatus DecodeAv(const std::vector<uint8_t>& data, int width, int height, RgbImage& out)
{
    return AvDecodeTile(Type, data, width, height, out);
}

// Colour tiles through our own coder; shades of grey, which take other codebooks, and a tile
// beyond what one frame of ours holds, through libavcodec's.
ImageStatus EncodeCinepak(const RgbImage& tile, uint32_t quality, bool grey, std::vector<uint8_t>& out)
{
    if (!grey && EncodeCinepakTile(tile, quality, out).ok())
        return ImageStatus::Ok();
    return AvEncodeTile("cvid", tile, grey, out);
}

constexpr char kCinepak[] = "cvid", kPhotoJpeg[] = "jpeg", kAnimation[] = "rle ", kVideo[] = "rpza",
               kGraphics[] = "smc ", kPng[] = "png ";

}  // namespace

const std::vector<TileCodec>& TileCodecs()
{
    // QuickTime's own still-image codecs: Photo-JPEG through libjpeg-turbo, None written here,
    // the others through libavcodec. Graphics indexes the platform's 256 colours.
    static const std::vector<TileCodec> kCodecs = {
        {"cvid", "Cinepak", 24, true, EncodeCinepak, DecodeAv<kCinepak>},
        {"jpeg", "Photo - JPEG", 24, false, EncodePhotoJpeg, DecodeAv<kPhotoJpeg>},
        {"rle ", "Animation", 24, true, EncodeAv<kAnimation>, DecodeAv<kAnimation>},
        {"rpza", "Video", 16, false, EncodeAv<kVideo>, DecodeAv<kVideo>},
        {"smc ", "Graphics", 8, false, EncodeAv<kGraphics>, DecodeAv<kGraphics>},
        {"png ", "PNG", 24, true, EncodeAv<kPng>, DecodeAv<kPng>},
        {"raw ", "None", 24, false, EncodeRaw, DecodeRaw},
    };
    return kCodecs;
}

const TileCodec* FindTileCodec(const std::string& type)
{
    for (const TileCodec& codec : TileCodecs())
        if (type == codec.type)
            return &codec;
    return nullptr;
}

const char* DefaultTileCodec() { return "cvid"; }

int JpegQualityFor(uint32_t spatialQuality)
{
    if (spatialQuality >= kCodecLosslessQuality)
        return 100;
    int quality = int((spatialQuality * 100 + 512) / 1024);
    return quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

std::vector<uint8_t> ImageDescription(const TileCodec& codec, int width, int height, uint32_t quality,
                                      int depth)
{
    ByteWriter w;
    w.BE32(86);
    w.Code(codec.type);
    w.Zeros(6);
    w.BE16(1);  // data reference index
    w.BE16(0);  // version
    w.BE16(0);  // revision level
    w.Code("appl");
    w.BE32(0);  // temporal quality
    w.BE32(quality > kCodecLosslessQuality ? kCodecLosslessQuality : quality);
    w.BE16(uint32_t(width));
    w.BE16(uint32_t(height));
    w.BE32(0x00480000), w.BE32(0x00480000);  // 72 dots an inch
    w.BE32(0);                               // data size
    w.BE16(1);                               // frames a sample
    size_t nameLength = std::strlen(codec.name);
    w.U8(uint32_t(nameLength));
    w.Append(codec.name, nameLength);
    w.Zeros(31 - nameLength);
    w.BE16(uint32_t(codec.DepthFor(depth)));
    w.BE16(0xFFFF);  // no colour table
    return std::move(w.bytes());
}

}  // namespace platform
