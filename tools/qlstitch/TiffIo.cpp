/*
 * Moves pictures between TIFF files and the tool's rows of blue, green, red bytes. A read decodes
 * the whole image into packed 32-bit pixels and then unpacks them, while a write pulls one row at
 * a time from a RowSource, so the source need not hold the picture whole. Both first install the
 * silent libtiff handlers. Only the read uses the error text these keep for the calling thread,
 * and it clears that text beforehand so that an earlier file's error is not blamed on this one.
 */
#include "TiffIo.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include <tiffio.h>

namespace qlstitch {

namespace {

// libtiff reports through process-wide handlers; keep the last error for our own
// one-line message instead of letting it print.
thread_local std::string t_lastError;

void OnError(const char*, const char* format, va_list args)
{
    // Longer messages are cut to 511 characters and the ending zero.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_lastError = text;
}

void OnWarning(const char*, const char*, va_list) {}

void QuietLibtiff()
{
    TIFFSetErrorHandler(OnError);
    TIFFSetWarningHandler(OnWarning);
}

}  // namespace

bool ReadTiff(const std::string& path, Image& image, std::string& reason)
{
    QuietLibtiff();
    t_lastError.clear();
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        reason = t_lastError.empty() ? "cannot be opened" : t_lastError;
        return false;
    }
    // A missing tag leaves its variable untouched, so the zeros here turn it into a refusal below.
    // The product is taken in 64 bits, and the limit of 2^30 pixels keeps the raster within 4 GB:
    // 32768 x 32768 just passes.
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (!width || !height || uint64_t(width) * height > (uint64_t(1) << 30)) {
        TIFFClose(tif);
        reason = "has no usable image size";
        return false;
    }
    std::vector<uint32_t> raster(size_t(width) * height);
    int ok = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1);
    TIFFClose(tif);
    // A strip that cannot be read makes the call fail only with stopOnError set, which
    // is what we want for a truncated file; an error reported along the way counts too.
    if (!ok || !t_lastError.empty()) {
        reason = t_lastError.empty() ? "cannot be decoded" : t_lastError;
        return false;
    }
    image.width = int(width);
    image.height = int(height);
    image.bgr.resize(raster.size() * 3);
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t p = raster[i];
        image.bgr[3 * i] = uint8_t(TIFFGetB(p));
        image.bgr[3 * i + 1] = uint8_t(TIFFGetG(p));
        image.bgr[3 * i + 2] = uint8_t(TIFFGetR(p));
    }
    return true;
}

bool WriteTiff(const std::string& path, const Image& image)
{
    ImageSource rows(image);
    return WriteTiff(path, rows);
}

bool WriteTiff(const std::string& path, RowSource& rows)
{
    const int width = rows.Width(), height = rows.Height();
    QuietLibtiff();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the row length and compression, so those tags must
    // be set first.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const uint8_t* from = rows.Row(y);
        if (!from) {
            ok = false;
            break;
        }
        for (int x = 0; x < width; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    // TIFFClose returns nothing, so the last strip is flushed here, where a full disk can still be
    // noticed.
    ok = ok && TIFFFlush(tif) == 1;
    TIFFClose(tif);
    return ok;
}

}  // namespace qlstitch
