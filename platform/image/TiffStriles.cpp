#include "image/TiffStriles.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// The most bytes a compressed strip or tile of `bytes` bytes can decode to, by the best each
// coding can do, for pieces whose rows are `rowBytes` long.
uint64_t MostDecodedBytes(uint16_t compression, uint64_t bytes, uint64_t rowBytes)
{
    switch (compression) {
    case COMPRESSION_LZW:
        // Codes take at least 9 bits, and none stands for more than the table's 4096 bytes.
        return (bytes * 8 / 9 + 1) * 4096;
    case COMPRESSION_PACKBITS:
        // Two bytes repeat one byte at most 128 times.
        return (bytes / 2 + 1) * 128;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        // A 258-byte match costs at least two bits: deflate's ratio ends near 1032.
        return (bytes + 1) * 1032;
    case COMPRESSION_JPEG:
        // Each 8 x 8 block of samples takes a bit at least (up to 16 bits a sample).
        return (bytes + 1) * 8 * 64 * 2;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // Every row takes a bit at least.
        return (bytes + 1) * 8 * rowBytes;
    default:
        // The other codings libtiff may have (ZSTD, LZMA, WebP, JBIG and older ones): none is
        // known to pack a picture tighter than this, zstd's blocks of one repeated byte coming
        // closest at about 32768 to 1.
        return (bytes + 1) * 65536;
    }
}

}  // namespace

ImageStatus CheckTiffStriles(const TiffLibrary& tiff, TIFF* tif, uint64_t fileLength)
{
    uint16_t compression = COMPRESSION_NONE;
    tiff.GetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool tiled = tiff.IsTiled(tif);
    const uint32_t count = tiled ? tiff.NumberOfTiles(tif) : tiff.NumberOfStrips(tif);
    uint32_t width = 0, height = 0, rowsPerStrip = 0, tileLength = 0;
    tiff.GetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tiff.GetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tiff.GetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (tiled)
        tiff.GetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    // Separate planes repeat the strips of one plane once for every sample.
    const uint64_t stripsPerPlane = rowsPerStrip ? (uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip : 1;
    if (count == 0)
        return ImageStatus::Fail(ImageCode::Damaged, "has no strips or tiles");
    // A coding this libtiff cannot decode fails at the first strip; it is refused before the
    // picture's memory is taken for it.
    if (compression != COMPRESSION_NONE && !tiff.IsCODECConfigured(compression))
        return ImageStatus::Fail(ImageCode::Unsupported,
                                 "is compressed with scheme " + std::to_string(compression) + ", which is not read");
    for (uint32_t i = 0; i < count; ++i) {
        int err = 0;
        const uint64_t offset = tiff.GetStrileOffsetWithErr(tif, i, &err);
        const uint64_t bytes = err ? 0 : tiff.GetStrileByteCountWithErr(tif, i, &err);
        if (err || bytes == 0 || offset > fileLength || bytes > fileLength - offset)
            return ImageStatus::Fail(ImageCode::Damaged, "is truncated: its pixel data end before the header says");
        uint64_t needed, rows;
        if (tiled) {
            needed = uint64_t(tiff.TileSize64(tif));
            rows = std::max<uint32_t>(tileLength, 1);
        } else {
            // The last strip of a plane may hold fewer rows.
            uint64_t first = (i % stripsPerPlane) * rowsPerStrip;
            rows = std::min<uint64_t>(rowsPerStrip, first < height ? height - first : 0);
            needed = uint64_t(tiff.VStripSize64(tif, uint32_t(rows)));
        }
        if (compression == COMPRESSION_NONE) {
            if (bytes < needed)
                return ImageStatus::Fail(ImageCode::Damaged, "is truncated: a strip holds fewer bytes than its pixels");
            continue;
        }
        // A compressed piece is checked against the most its coding can give, so that a
        // few bytes declaring gigabytes are refused before any of them is taken.
        const uint64_t rowBytes = rows ? (needed + rows - 1) / rows : needed;
        if (MostDecodedBytes(compression, bytes, rowBytes) < needed)
            return ImageStatus::Fail(ImageCode::Damaged, "its compressed data are too short for the " +
                                                             std::to_string(width) + " x " + std::to_string(height) +
                                                             " pixels it declares");
    }
    return ImageStatus::Ok();
}

}  // namespace platform
