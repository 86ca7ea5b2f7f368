#include "image/TiffStriles.h"

#include <algorithm>

namespace platform {

ImageStatus CheckTiffStriles(const TiffLibrary& tiff, TIFF* tif, uint64_t fileLength)
{
    uint16_t compression = COMPRESSION_NONE;
    tiff.GetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool tiled = tiff.IsTiled(tif);
    const uint32_t count = tiled ? tiff.NumberOfTiles(tif) : tiff.NumberOfStrips(tif);
    uint32_t height = 0, rowsPerStrip = 0;
    tiff.GetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tiff.GetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // Separate planes repeat the strips of one plane once for every sample.
    const uint64_t stripsPerPlane = rowsPerStrip ? (uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip : 1;
    if (count == 0)
        return ImageStatus::Fail(ImageCode::Damaged, "has no strips or tiles");
    for (uint32_t i = 0; i < count; ++i) {
        int err = 0;
        const uint64_t offset = tiff.GetStrileOffsetWithErr(tif, i, &err);
        const uint64_t bytes = err ? 0 : tiff.GetStrileByteCountWithErr(tif, i, &err);
        if (err || bytes == 0 || offset > fileLength || bytes > fileLength - offset)
            return ImageStatus::Fail(ImageCode::Damaged, "is truncated: its pixel data end before the header says");
        if (compression != COMPRESSION_NONE)
            continue;
        uint64_t needed;
        if (tiled) {
            needed = uint64_t(tiff.TileSize64(tif));
        } else {
            // The last strip of a plane may hold fewer rows.
            uint64_t first = (i % stripsPerPlane) * rowsPerStrip;
            uint32_t rows = uint32_t(std::min<uint64_t>(rowsPerStrip, first < height ? height - first : 0));
            needed = uint64_t(tiff.VStripSize64(tif, rows));
        }
        if (bytes < needed)
            return ImageStatus::Fail(ImageCode::Damaged, "is truncated: a strip holds fewer bytes than its pixels");
    }
    return ImageStatus::Ok();
}

}  // namespace platform
