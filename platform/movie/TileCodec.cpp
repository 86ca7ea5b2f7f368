#include "movie/TileCodec.h"

#include <cstring>

#include "bytes/ByteBuffer.h"
#include "image/JpegFormat.h"

namespace platform {

namespace {

ImageStatus EncodePhotoJpeg(const RgbImage& tile, uint32_t quality, std::vector<uint8_t>& out)
{
    WriteOptions options;
    options.jpegQuality = JpegQualityFor(quality);
    return EncodeJpeg(tile, options, out);
}

}  // namespace

const std::vector<TileCodec>& TileCodecs()
{
    // QuickTime's own still-image codecs; of these only Photo-JPEG has a Debian library
    // behind it here (libjpeg-turbo).
    static const std::vector<TileCodec> kCodecs = {
        {"jpeg", "Photo - JPEG", 24, EncodePhotoJpeg},
        {"cvid", "Cinepak", 24, nullptr},
        {"rle ", "Animation", 24, nullptr},
        {"rpza", "Video", 16, nullptr},
        {"smc ", "Graphics", 8, nullptr},
        {"raw ", "None", 24, nullptr},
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

const char* DefaultTileCodec() { return "jpeg"; }

int JpegQualityFor(uint32_t spatialQuality)
{
    if (spatialQuality >= kCodecLosslessQuality)
        return 100;
    int quality = int((spatialQuality * 100 + 512) / 1024);
    return quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

std::vector<uint8_t> ImageDescription(const TileCodec& codec, int width, int height, uint32_t quality)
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
    w.BE16(uint32_t(codec.depth));
    w.BE16(0xFFFF);  // no colour table
    return std::move(w.bytes());
}

}  // namespace platform
