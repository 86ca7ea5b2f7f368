#include "image/TiffFormat.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include <tiffio.h>

#include "image/Orientation.h"

namespace platform {

namespace {

// libtiff reports through process-wide handlers; keep the last error for our own
// message instead of letting it print.
thread_local std::string t_lastError;

void OnError(const char*, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_lastError = text;
}

void OnWarning(const char*, const char*, va_list) {}

void QuietLibtiff()
{
    TIFFSetErrorHandler(OnError);
    TIFFSetWarningHandler(OnWarning);
    t_lastError.clear();
}

SourceDepth DepthOf(TIFF* tif)
{
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_RGB, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    SourceDepth depth;
    depth.bitsPerSample = bits;
    depth.samplesPerPixel = samples;
    depth.bitsPerPixel = bits * samples;
    depth.palette = photometric == PHOTOMETRIC_PALETTE;
    depth.alpha = extraCount > 0;
    return depth;
}

}  // namespace

ImageStatus ReadTiff(const std::string& path, ImageFile& out, const ReadOptions& options)
{
    QuietLibtiff();
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return ImageStatus::Fail(ImageCode::Damaged,
                                 t_lastError.empty() ? "cannot be opened" : t_lastError);
    // Of several pictures in one file the widest is the photograph (the first of equals); the
    // others are thumbnails and previews.
    uint32_t width = 0, height = 0;
    tdir_t widest = 0;
    for (tdir_t page = 0;; ++page) {
        uint32_t pageWidth = 0;
        if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &pageWidth) && pageWidth > width) {
            width = pageWidth;
            widest = page;
        }
        if (!TIFFReadDirectory(tif))
            break;
    }
    t_lastError.clear();  // the end of the chain reads as an error
    width = 0;
    if (!TIFFSetDirectory(tif, widest)) {
        TIFFClose(tif);
        return ImageStatus::Fail(ImageCode::Damaged, t_lastError.empty() ? "cannot be read" : t_lastError);
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!width || !height) {
        TIFFClose(tif);
        return ImageStatus::Fail(ImageCode::Damaged, "has no usable image size");
    }
    if (uint64_t(width) * height > kMaxImagePixels) {
        TIFFClose(tif);
        return ImageStatus::Fail(ImageCode::TooLarge, "is too large to be read");
    }
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) {
        TIFFClose(tif);
        return ImageStatus::Fail(ImageCode::Unsupported, message);
    }
    out.format = ImageFormat::Tiff;
    out.depth = DepthOf(tif);
    out.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(width) * height);
        out.pixels.Resize(int(width), int(height));
    } catch (const std::bad_alloc&) {
        TIFFClose(tif);
        return ImageStatus::Fail(ImageCode::TooLarge, "is too large for the memory there is");
    }
    // Asking for the file's own orientation gives the rows as stored; turning them is
    // ours, since libtiff's reader does not transpose orientations 5 to 8.
    int ok = TIFFReadRGBAImageOriented(tif, width, height, raster.data(), out.orientation, 1);
    TIFFClose(tif);
    // A strip that cannot be read makes the call fail only with stopOnError set, which is
    // what a truncated file needs; an error reported along the way counts too.
    if (!ok || !t_lastError.empty()) {
        out.pixels = RgbImage();
        return ImageStatus::Fail(ImageCode::Damaged,
                                 t_lastError.empty() ? "cannot be decoded" : t_lastError);
    }
    for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t p = raster[i];
        out.pixels.bgr[3 * i] = uint8_t(TIFFGetB(p));
        out.pixels.bgr[3 * i + 1] = uint8_t(TIFFGetG(p));
        out.pixels.bgr[3 * i + 2] = uint8_t(TIFFGetR(p));
    }
    if (options.applyOrientation)
        out.pixels = ApplyOrientation(out.pixels, out.orientation);
    return ImageStatus::Ok();
}

ImageStatus WriteTiffRows(const std::string& path, RowSource& rows, const WriteOptions& options)
{
    const int width = rows.Width(), height = rows.Height();
    if (width <= 0 || height <= 0)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    if (ImageStatus limits = CheckFormatLimits(ImageFormat::Tiff, width, height); !limits.ok())
        return limits;
    QuietLibtiff();
    errno = 0;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be created");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, options.tiffLzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = true, complete = true;
    for (int y = 0; y < height && ok; ++y) {
        const uint8_t* from = rows.Row(y);
        if (!from) {
            ok = complete = false;
            break;
        }
        for (int x = 0; x < width; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFFlush(tif) == 1;
    int error = errno;
    TIFFClose(tif);
    if (!complete)
        return ImageStatus::Fail(ImageCode::WriteFailed, "a row of the picture could not be had");
    if (!ok || !t_lastError.empty())
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely", error);
    return ImageStatus::Ok();
}

ImageStatus WriteTiff(const std::string& path, const RgbImage& image, const WriteOptions& options)
{
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    RgbImageSource rows(image);
    return WriteTiffRows(path, rows, options);
}

}  // namespace platform
