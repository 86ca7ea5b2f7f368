/*
 * Reads a TIFF into blue-green-red pixels and writes one from rows, calling libtiff through the
 * function table that LoadTiffLibrary fills. Reading picks one picture of the file, checks its
 * size and its strips, and only then decodes it band by band into an RgbImageSink. Writing pulls
 * rows from a RowSource and hands them on as scanlines. Both must load the library and call
 * QuietLibtiff before opening a file, since they share t_lastError: text in it counts as failure
 * even where libtiff's calls returned success.
 */
#include "image/TiffFormat.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <vector>

#include "image/DecodeLimit.h"
#include "image/Orientation.h"
#include "image/RgbImageSink.h"
#include "image/TiffLibrary.h"
#include "image/TiffStriles.h"

namespace platform {

namespace {

// Called once the library is known to be loaded.
const TiffLibrary& Tiff() { return *LoadTiffLibrary(); }

ImageStatus Unavailable()
{
    return ImageStatus::Fail(ImageCode::Unsupported, std::string("needs ") + TiffLibraryName() +
                                                         ", which cannot be loaded");
}

// libtiff reports through process-wide handlers; keep the last error for our own
// message instead of letting it print.
thread_local std::string t_lastError;

// The text is cut to 511 characters, and a later error replaces an earlier one.
void OnError(const char*, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    t_lastError = text;
}

// Warnings are dropped rather than stored, because any text in t_lastError makes a read or write
// fail.
void OnWarning(const char*, const char*, va_list) {}

// Clearing the text keeps an error of the previous file on this thread from failing the next one.
void QuietLibtiff()
{
    Tiff().SetErrorHandler(OnError);
    Tiff().SetWarningHandler(OnWarning);
    t_lastError.clear();
}

// Describes the current directory, so the wanted page must be set first. Four samples of 8 bits
// with one extra sample give 32 bits per pixel and alpha; any extra sample counts as alpha. A file
// without a photometric tag keeps the RGB preset here.
SourceDepth DepthOf(TIFF* tif)
{
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_RGB, extraCount = 0;
    uint16_t* extra = nullptr;
    Tiff().GetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    Tiff().GetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    SourceDepth depth;
    depth.bitsPerSample = bits;
    depth.samplesPerPixel = samples;
    depth.bitsPerPixel = bits * samples;
    depth.palette = photometric == PHOTOMETRIC_PALETTE;
    depth.alpha = extraCount > 0;
    return depth;
}

// Gives 0 when the file cannot be examined; no strip fits in that length, so CheckTiffStriles then
// refuses the picture.
uint64_t FileLength(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

// The picture a band of rows at a time, each band as libtiff gives it in 32-bit pixels
// and then into ours; the rows come as stored, since asking for the file's own
// orientation turns nothing (turning is ours: libtiff does not transpose 5 to 8).
ImageStatus ReadBands(TIFF* tif, int orientation, RgbImage& pixels)
{
    uint32_t width = 0, height = 0, band = 0;
    Tiff().GetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    Tiff().GetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (Tiff().IsTiled(tif))
        Tiff().GetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        Tiff().GetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    // Without a rows-per-strip tag libtiff's default is the largest 32-bit number, which becomes
    // the whole height here; a 0 becomes 1, or the loop below would not advance. The height must
    // be at least 1, which ReadTiff has checked.
    band = std::clamp<uint32_t>(band, 1, height);
    // A band a strip high reads every strip once; a turned picture is copied once more.
    const uint64_t bandBytes = uint64_t(width) * band * 4;
    if (ImageStatus fits = CheckDecodedSize(width, height, orientation >= 2 ? 6 : 3, bandBytes); !fits.ok())
        return fits;
    char message[1024] = "";
    TIFFRGBAImage image;
    // The 1 asks libtiff to stop at the first error. Once this succeeds, every way out has to pass
    // RGBAImageEnd, which frees what was set up here.
    if (!Tiff().RGBAImageBegin(&image, tif, 1, message))
        return ImageStatus::Fail(ImageCode::Unsupported, message);
    // RGBAImageBegin presets a bottom-left origin, which would deliver an ordinary top-left
    // picture upside down.
    image.req_orientation = uint16_t(orientation);
    // Left uninitialised: its pages are taken only as libtiff fills them.
    std::unique_ptr<uint32_t[]> raster;
    RgbImageSink sink(pixels);
    bool ok = true;
    // The raster throws when memory runs out, while Start catches that itself and returns false;
    // both end in the same NoMemory status.
    try {
        raster.reset(new uint32_t[size_t(width) * band]);
        ok = sink.Start(int(width), int(height));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        Tiff().RGBAImageEnd(&image);
        return ImageStatus::Fail(ImageCode::NoMemory, "is too large for the memory there is");
    }
    // The last band may be shorter: 1000 rows in bands of 64 make 15 full bands and one of 40.
    for (uint32_t top = 0; top < height && ok; top += band) {
        const uint32_t rows = std::min(band, height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        // With stop-on-error set, a strip that cannot be read fails the call; an error
        // reported along the way counts too.
        ok = Tiff().RGBAImageGet(&image, raster.get(), width, rows) && t_lastError.empty();
        // Rows go to the sink from the top down, as it requires, and are repacked from 32-bit
        // pixels to three bytes. Alpha is dropped; libtiff has already multiplied the colours by
        // it, so transparent parts come out dark.
        for (uint32_t r = 0; r < rows && ok; ++r) {
            uint8_t* to = sink.Row(int(top + r));
            const uint32_t* from = raster.get() + size_t(r) * width;
            for (uint32_t x = 0; x < width; ++x, to += 3) {
                to[0] = uint8_t(TIFFGetB(from[x]));
                to[1] = uint8_t(TIFFGetG(from[x]));
                to[2] = uint8_t(TIFFGetR(from[x]));
            }
        }
    }
    Tiff().RGBAImageEnd(&image);
    if (!ok)
        return ImageStatus::Fail(ImageCode::Damaged, t_lastError.empty() ? "cannot be decoded" : t_lastError);
    return ImageStatus::Ok();
}

}  // namespace

ImageStatus ReadTiff(const std::string& path, ImageFile& out, const ReadOptions& options)
{
    if (!LoadTiffLibrary())
        return Unavailable();
    QuietLibtiff();
    TIFF* tif = Tiff().Open(path.c_str(), "r");
    if (!tif)
        return ImageStatus::Fail(ImageCode::Damaged,
                                 t_lastError.empty() ? "cannot be opened" : t_lastError);
    // Of several pictures in one file the widest is the photograph (the first of equals); the
    // others are thumbnails and previews.
    uint32_t width = 0, height = 0;
    // Page 0 stays chosen if no page gives a width; the size check below then refuses the file.
    // Widths of 160, 4000 and 4000 choose page 1.
    tdir_t widest = 0;
    // Open has already read the first directory, so each width is taken before ReadDirectory moves
    // on.
    for (tdir_t page = 0;; ++page) {
        uint32_t pageWidth = 0;
        if (Tiff().GetField(tif, TIFFTAG_IMAGEWIDTH, &pageWidth) && pageWidth > width) {
            width = pageWidth;
            widest = page;
        }
        if (!Tiff().ReadDirectory(tif))
            break;
    }
    // ReadBands would take the leftover text for a decoding error.
    t_lastError.clear();  // the end of the chain reads as an error
    // GetField leaves its variable alone when a tag is missing, so the width from the search must
    // not linger.
    width = 0;
    if (!Tiff().SetDirectory(tif, widest)) {
        Tiff().Close(tif);
        return ImageStatus::Fail(ImageCode::Damaged, t_lastError.empty() ? "cannot be read" : t_lastError);
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    Tiff().GetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    Tiff().GetField(tif, TIFFTAG_IMAGELENGTH, &height);
    Tiff().GetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!width || !height) {
        Tiff().Close(tif);
        return ImageStatus::Fail(ImageCode::Damaged, "has no usable image size");
    }
    // The caller can refuse the picture here, before any pixel memory is taken. The callback takes
    // ints, so a side too large for one is not put to it.
    if (options.checkSize && width <= uint32_t(INT32_MAX) && height <= uint32_t(INT32_MAX)) {
        if (ImageStatus wanted = options.checkSize(int(width), int(height)); !wanted.ok()) {
            Tiff().Close(tif);
            return wanted;
        }
    }
    char message[1024] = "";
    if (!Tiff().RGBAImageOK(tif, message)) {
        Tiff().Close(tif);
        return ImageStatus::Fail(ImageCode::Unsupported, message);
    }
    out.format = ImageFormat::Tiff;
    out.depth = DepthOf(tif);
    // Orientations outside 1 to 8 are read as 1, upright.
    out.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    ImageStatus read = CheckTiffStriles(Tiff(), tif, FileLength(path));
    if (read.ok())
        read = ReadBands(tif, out.orientation, out.pixels);
    Tiff().Close(tif);
    // A failure midway leaves the bands decoded so far in the picture; they are dropped so that no
    // partial photograph gets out.
    if (!read.ok()) {
        out.pixels = RgbImage();
        return read;
    }
    if (options.applyOrientation)
        out.pixels = ApplyOrientation(out.pixels, out.orientation);
    return ImageStatus::Ok();
}

// Asks for each row once, in order from the top, and stops at the first that is missing or cannot
// be written.
ImageStatus WriteTiffRows(const std::string& path, RowSource& rows, const WriteOptions& options)
{
    const int width = rows.Width(), height = rows.Height();
    if (width <= 0 || height <= 0)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    if (ImageStatus limits = CheckFormatLimits(ImageFormat::Tiff, width, height); !limits.ok())
        return limits;
    if (!LoadTiffLibrary())
        return Unavailable();
    QuietLibtiff();
    // A successful call need not reset errno, so it is zeroed to keep an older error out of the
    // status returned below.
    errno = 0;
    TIFF* tif = Tiff().Open(path.c_str(), "w");
    if (!tif)
        return ImageStatus::Fail(ImageCode::CannotOpen, "cannot be created");
    Tiff().SetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    Tiff().SetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    Tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    Tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    Tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    Tiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    Tiff().SetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    Tiff().SetField(tif, TIFFTAG_COMPRESSION, options.tiffLzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    // Comes after the other fields because libtiff works out the strip height from the size of a
    // row; 0 leaves the choice to it.
    Tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, Tiff().DefaultStripSize(tif, 0));
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = true, complete = true;
    for (int y = 0; y < height && ok; ++y) {
        const uint8_t* from = rows.Row(y);
        // Kept apart from a failed write, so that the message blames the source and not the disk.
        if (!from) {
            ok = complete = false;
            break;
        }
        // Blue, green, red becomes the red, green, blue that the RGB photometric promises: 10, 20,
        // 30 is written as 30, 20, 10.
        for (int x = 0; x < width; ++x) {
            row[3 * x] = from[3 * x + 2];
            row[3 * x + 1] = from[3 * x + 1];
            row[3 * x + 2] = from[3 * x];
        }
        ok = Tiff().WriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    // Flushing first gives a result to test, which Close does not.
    ok = ok && Tiff().Flush(tif) == 1;
    // Taken before Close, whose own calls may change errno.
    int error = errno;
    Tiff().Close(tif);
    if (!complete)
        return ImageStatus::Fail(ImageCode::WriteFailed, "a row of the picture could not be had");
    // Tested after Close, so an error libtiff reports while closing also fails the write.
    if (!ok || !t_lastError.empty())
        return ImageStatus::Fail(ImageCode::WriteFailed, "could not be written completely", error);
    return ImageStatus::Ok();
}

ImageStatus WriteTiff(const std::string& path, const RgbImage& image, const WriteOptions& options)
{
    // WriteTiffRows reads width x 3 bytes from every row, so the buffer must match the size
    // exactly: 100 x 50 pixels need 15000 bytes.
    if (image.empty() || image.bgr.size() != size_t(image.width) * image.height * 3)
        return ImageStatus::Fail(ImageCode::Unsupported, "the picture is empty");
    RgbImageSource rows(image);
    return WriteTiffRows(path, rows, options);
}

}  // namespace platform
